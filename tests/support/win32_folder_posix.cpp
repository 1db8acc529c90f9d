#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

Win32Folder::Win32Folder() : host_(MakeTempDir("win32")) {
  drive_ = std::make_unique<ScopedDriveLetter>('T', host_);
  win32_ = "T:\\";
}

Win32Folder::~Win32Folder() {
  drive_.reset();
  RemovePath(host_);
}

std::string Win32Folder::Host(const std::string& relative) const {
  std::string path = host_ + "/";
  for (char c : relative) path += c == '\\' ? '/' : c;
  return path;
}

std::string Win32Folder::Win32(const std::string& relative) const { return win32_ + relative; }
