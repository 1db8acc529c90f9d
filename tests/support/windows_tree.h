// A Windows folder for the driver report's searches: on Linux a fixture folder mapped as
// drive C: (the POSIX layer's Windows folder is C:\Windows there); on Windows the system's
// own Windows folder, where the fixture files are put and removed again. A 32-bit process
// under a 64-bit Wine sees system32 redirected: its files land where it looks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

class FixtureWindowsTree {
 public:
  FixtureWindowsTree();
  ~FixtureWindowsTree();
  FixtureWindowsTree(const FixtureWindowsTree&) = delete;
  FixtureWindowsTree& operator=(const FixtureWindowsTree&) = delete;

  // The Windows folder as GetWindowsDirectoryA answers it.
  const std::string& windows() const { return windows_; }
  // Writes a file at a path relative to the Windows folder ("system32\\drivers\\x.sys"),
  // making its folders; answers its Win32 path (windows() + "\\" + relative).
  std::string Put(const std::string& relative, const std::string& bytes);
  // Where the test program itself reaches that file (a host path on Linux).
  std::string Host(const std::string& relative) const;

 private:
  std::string windows_;
  std::string root_;                // the fixture folder (Linux)
  std::vector<std::string> files_;  // host paths written
  std::unique_ptr<ScopedDriveLetter> drive_;  // drive C: (Linux)
};
