// A temporary folder that the code under test reaches by a Win32 path on both builds: on
// Windows by its own path, elsewhere by a drive letter mapped to it (TAVILON_DRIVES, set
// while the object lives).
#pragma once
#include <string>

class Win32Folder {
 public:
  Win32Folder();
  ~Win32Folder();
  Win32Folder(const Win32Folder&) = delete;
  Win32Folder& operator=(const Win32Folder&) = delete;

  // Where the test writes its fixtures.
  const std::string& host() const { return host_; }
  std::string Host(const std::string& relative) const;
  // The folder and a path inside it as the Win32 calls take them ('\' separators).
  const std::string& win32() const { return win32_; }
  std::string Win32(const std::string& relative) const;

 private:
  std::string host_;
  std::string win32_;
  std::string savedDrives_;
  bool hadDrives_ = false;
};

// The Windows folder, writable for a test: on Windows the system's own; elsewhere drive C:
// mapped to a new temporary folder that holds a "Windows" folder (while the object lives).
// Files the test puts there must be removed by the test.
class WritableWindowsFolder {
 public:
  WritableWindowsFolder();
  ~WritableWindowsFolder();
  WritableWindowsFolder(const WritableWindowsFolder&) = delete;
  WritableWindowsFolder& operator=(const WritableWindowsFolder&) = delete;
  // Where the test writes a file of the folder.
  std::string Host(const std::string& name) const;

 private:
  std::string root_;  // the temporary folder drive C: stands for ("" on Windows)
  std::string host_;
  std::string savedDrives_;
  bool hadDrives_ = false;
};
