/*
 * Gives the tests a temporary folder under its own Windows path. Host() and Win32() build the same
 * path here, and MakeFolder() and Put() use it unconverted.
 */
#include "tav/platform.h"
#include "tav/win32_path.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

Win32Folder::Win32Folder() : host_(MakeTempDir("win32")) {
  win32_ = host_;
  for (char& c : win32_)
    if (c == '/') c = '\\';
  // Host() and Win32() append the relative path directly, so win32_ must already end in a
  // separator.
  if (!win32path::EndsWithSeparator(win32_)) win32_ += '\\';
}

Win32Folder::~Win32Folder() { RemovePath(host_); }

std::string Win32Folder::Host(const std::string& relative) const { return win32_ + relative; }

std::string Win32Folder::Win32(const std::string& relative) const { return win32_ + relative; }

std::string HostRelative(const std::string& relative) { return relative; }

void Win32Folder::MakeFolder(const std::string& relative) const {
  CreateDirectoryA(Win32(relative).c_str(), nullptr);
}

void Win32Folder::Put(const std::string& relative, const std::string& bytes) const {
  WriteFileBytes(Win32(relative), bytes);  // the C runtime opens it by its code-page name
}
