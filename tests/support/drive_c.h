// A folder on drive C: for a test, by its Win32 path ("c:\NAME"), the same on both
// builds: on Windows the system's own C: drive, elsewhere a temporary folder that the
// drive map (TAVILON_DRIVES) makes drive C: while the object lives. The folder is removed
// again. On Windows it holds the marker file kDriveCMarker while it lives: a folder that
// holds it is what a test run that stopped half-way left, and is removed first; any other
// folder of the name is left alone and ok() is false.
#pragma once
#include <memory>
#include <string>

#include "tests/support/test_files.h"

// The file that marks a test's own folder on the system's drive C: (the tool's cases mark
// theirs the same way).
constexpr char kDriveCMarker[] = "tavilon-test-folder";

class DriveCFolder {
 public:
  explicit DriveCFolder(const std::string& name);
  ~DriveCFolder();
  DriveCFolder(const DriveCFolder&) = delete;
  DriveCFolder& operator=(const DriveCFolder&) = delete;

  bool ok() const { return ok_; }
  // Writes a file of the folder (created as needed); removes it with Remove.
  void Write(const std::string& file, const std::string& bytes);
  void Remove(const std::string& file);
  // The folder where a program finds drive C:'s root as a host path.
  const std::string& root() const { return root_; }

 private:
  std::string HostPath(const std::string& file) const;

  std::string name_;
  std::string root_;  // the host folder that is drive C:'s root
  std::unique_ptr<ScopedDriveLetter> drive_;  // the native build's drive C:
  bool ok_ = false;
  bool madeRoot_ = false;
};
