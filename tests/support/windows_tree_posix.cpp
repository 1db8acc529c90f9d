/*
 * Builds the Windows tree in a temporary folder mapped as drive C:, which the destructor unmaps
 * and then removes whole.
 */
#include <filesystem>

#include "tav/platform.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"
#include "tests/support/windows_tree.h"

FixtureWindowsTree::FixtureWindowsTree() {
  root_ = MakeTempDir("windows-tree");
  drive_ = std::make_unique<ScopedDriveLetter>('C', root_);
  char buffer[MAX_PATH + 1] = {0};
  GetWindowsDirectoryA(buffer, sizeof buffer);
  windows_ = buffer;
}

FixtureWindowsTree::~FixtureWindowsTree() {
  drive_.reset();
  std::error_code ec;
  // With an error code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(root_, ec);
}

// substr(3) drops "C:\", so with C:\Windows the file system32\x.sys becomes
// root_/Windows/system32/x.sys.
std::string FixtureWindowsTree::Host(const std::string& relative) const {
  // C:\Windows\... below the fixture folder, with the separators of the host.
  return root_ + "/" + HostRelative(windows_.substr(3) + "\\" + relative);
}

std::string FixtureWindowsTree::Put(const std::string& relative, const std::string& bytes) {
  const std::string host = Host(relative);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  WriteFileBytes(host, bytes);
  files_.push_back(host);
  return windows_ + "\\" + relative;
}
