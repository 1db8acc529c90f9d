/*
 * Reports size, free space, type and file system for the drives named in the options, or for every
 * logical drive when none is named. RunDriveCommand first settles the list of roots, measures each
 * into a record, and only then writes the records as JSON or text. Roots are held in the code page
 * the ANSI system calls take and are turned into UTF-8 only when written.
 */
#include "host/info/drive_command.h"

#include <cstdio>

#include "host/info/commands.h"
#include "host/info/json.h"
#include "host/info/platform.h"
#include "host/lib/text_convert.h"
#include "storage/drive_space.h"
#include "tav/platform.h"

namespace {

const char* DriveTypeName(UINT type) {
  switch (type) {
    case DRIVE_NO_ROOT_DIR: return "no root";
    case DRIVE_REMOVABLE: return "removable";
    case DRIVE_FIXED: return "fixed";
    case DRIVE_REMOTE: return "remote";
    case DRIVE_CDROM: return "cdrom";
    case DRIVE_RAMDISK: return "ramdisk";
    default: return "unknown";
  }
}

// A number to one decimal (the text form).
std::string OneDecimal(double value) {
  char text[64];
  snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Plain ASCII ranges, so the answer does not depend on the locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct DriveRecord {
  std::string root;  // code page 932
  double totalMegabytes = 0;
  double freeMegabytes = 0;
  int32_t clusterSize = 0;
  int extended = 0;
  UINT type = DRIVE_UNKNOWN;
  std::string fileSystem;
};

DriveRecord Measure(const std::string& root) {
  DriveRecord r;
  r.root = root;
  // The return value is kept only as a flag: nonzero is reported as extended, zero as basic.
  r.extended = GetDriveSpace(root.c_str(), &r.totalMegabytes, &r.freeMegabytes, &r.clusterSize);
  r.type = GetDriveTypeA(root.c_str());
  char volume[256];
  char system[16];
  DWORD longest = 0, flags = 0;
  // The system buffer is not initialised, so it is copied only when the call succeeds. Otherwise
  // the name stays empty, which the text form shows as "-".
  if (GetVolumeInformationA(root.c_str(), volume, sizeof volume, nullptr, &longest, &flags,
                            system, sizeof system))
    r.fileSystem = system;
  return r;
}

}  // namespace

std::string DriveRootPath(const std::string& text) {
  // The forms c, c: and c:/ all become C:\, while a longer path such as c:\temp, or an empty text,
  // comes back unchanged. The size tests stand before each index, so no character past the end is
  // examined.
  if (text.size() >= 1 && text.size() <= 3 && IsLetter(text[0]) &&
      (text.size() == 1 || text[1] == ':') &&
      (text.size() < 3 || text[2] == '\\' || text[2] == '/')) {
    const char letter = static_cast<char>(text[0] >= 'a' ? text[0] - 'a' + 'A' : text[0]);
    return std::string(1, letter) + ":\\";
  }
  return text;
}

int RunDriveCommand(const DriveOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> roots;
  if (options.roots.empty()) {
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
      if (drives & (1u << i)) roots.push_back(std::string(1, static_cast<char>('A' + i)) + ":\\");
  } else {
    for (const std::string& r : options.roots)
      roots.push_back(CommandLineTextToAnsi(DriveRootPath(r)));
  }
  int status = 0;
  std::vector<DriveRecord> records;
  for (const std::string& root : roots) {
    DriveRecord r = Measure(root);
    // Only a root named in the options counts as an error; a drive taken from the mask stays in
    // the report even with this type. The loop goes on, so the other roots are still written
    // although the status is 1.
    if (r.type == DRIVE_NO_ROOT_DIR && !options.roots.empty()) {
      err << "tavilon-info: " << ItemTextToUtf8(root) << ": no such drive or folder\n";
      status = 1;
      continue;
    }
    records.push_back(r);
  }
  if (options.format == "json") {
    JsonWriter json(!options.compact);
    // When no record is left, this still writes an empty array rather than nothing.
    json.BeginArray();
    for (const DriveRecord& r : records) {
      json.BeginObject()
          .Member("root", ItemTextToUtf8(r.root))
          .Key("total_mb").Double(r.totalMegabytes)
          .Key("free_mb").Double(r.freeMegabytes)
          .Key("cluster_size").Unsigned(r.clusterSize)
          .Member("extended", r.extended != 0)
          .Member("drive_type", DriveTypeName(r.type))
          .Member("file_system", ItemTextToUtf8(r.fileSystem))
          .EndObject();
    }
    out << json.EndArray().Finish();
  } else {
    for (const DriveRecord& r : records) {
      out << ItemTextToUtf8(r.root) << "  total " << OneDecimal(r.totalMegabytes)
          << " MB  free " << OneDecimal(r.freeMegabytes) << " MB  cluster "
          << r.clusterSize << " bytes  " << (r.extended ? "extended" : "basic") << " query  "
          << DriveTypeName(r.type) << "  "
          << (r.fileSystem.empty() ? "-" : ItemTextToUtf8(r.fileSystem)) << "\n";
    }
  }
  return status;
}
