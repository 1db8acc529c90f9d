// "tavilon-info drive [ROOT...]": the size, type and file system of drives.
#pragma once
#include <ostream>
#include <string>
#include <vector>

struct DriveOptions {
  std::vector<std::string> roots;  // none: every drive the system has
  std::string format = "text";     // "text" or "json"
  bool compact = false;  // JSON on one line
};

// The roots are command-line texts. Writes one record per drive to out (text lines in
// UTF-8, or a JSON array of {"root", "total_mb", "free_mb", "cluster_size", "extended",
// "drive_type", "file_system"}); a root that names no drive is reported on err. Answers 0,
// or 1 when a root named no drive.
int RunDriveCommand(const DriveOptions& options, std::ostream& out, std::ostream& err);

// The root path of a drive as the queries take it: "C", "c:" and "C:\" all give "C:\";
// any other text stays as it is.
std::string DriveRootPath(const std::string& text);
