/*
 * Puts fixture files into the real Windows folder and keeps their paths in files_, from which the
 * destructor deletes them.
 */
#include <cstdio>

#include "tav/platform.h"
#include "tav/win32_path.h"
#include "tests/support/test_files.h"
#include "tests/support/windows_tree.h"

FixtureWindowsTree::FixtureWindowsTree() {
  char buffer[MAX_PATH + 1] = {0};
  GetWindowsDirectoryA(buffer, sizeof buffer);
  windows_ = buffer;
}

FixtureWindowsTree::~FixtureWindowsTree() {
  for (const std::string& f : files_) DeleteFileA(f.c_str());
}

std::string FixtureWindowsTree::Host(const std::string& relative) const {
  return windows_ + "\\" + relative;
}

std::string FixtureWindowsTree::Put(const std::string& relative, const std::string& bytes) {
  // The search starts behind the Windows folder: system32\drivers\x.sys makes system32, then
  // system32\drivers. CreateDirectoryA fails for a folder that exists, and that result is ignored.
  std::string path = windows_ + "\\" + relative;
  // Each folder on the way, at the separators of the code-page text.
  for (size_t i = win32path::FindSeparator(path, windows_.size() + 1); i != win32path::npos;
       i = win32path::FindSeparator(path, i + 1))
    CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  WriteFileBytes(path, bytes);
  files_.push_back(path);
  return path;
}
