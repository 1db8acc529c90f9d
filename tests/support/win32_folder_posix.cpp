/*
 * Makes a temporary host folder, maps drive T: to it and writes fixtures below it. MakeFolder()
 * and Put() find the host path through Host(), which converts the relative part with
 * HostRelative(), while Win32() leaves the code-page text as it is.
 */
#include <sys/stat.h>

#include <vector>

#include "tav/platform.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

Win32Folder::Win32Folder() : host_(MakeTempDir("win32")) {
  drive_ = std::make_unique<ScopedDriveLetter>('T', host_);
  win32_ = "T:\\";
}

Win32Folder::~Win32Folder() {
  // The mapping goes first, so that T: never points to a removed folder.
  drive_.reset();
  RemovePath(host_);
}

std::string HostRelative(const std::string& relative) {
  // MultiByteToWideChar takes a length of 0 as an error, so an empty path returns early.
  if (relative.empty()) return relative;
  const int length = static_cast<int>(relative.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, relative.data(), length, nullptr, 0);
  std::vector<WCHAR> units(static_cast<size_t>(wide > 0 ? wide : 0));
  MultiByteToWideChar(CP_ACP, 0, relative.data(), length, units.data(), wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr,
                                        nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  // In code page 932 the character 95 5C ends in the byte of a backslash.
  for (char& c : utf8)  // UTF-8: a '\\' byte is the character itself
    if (c == '\\') c = '/';
  return utf8;
}

std::string Win32Folder::Host(const std::string& relative) const {
  return host_ + "/" + HostRelative(relative);
}

void Win32Folder::MakeFolder(const std::string& relative) const {
  mkdir(Host(relative).c_str(), 0777);
}

void Win32Folder::Put(const std::string& relative, const std::string& bytes) const {
  WriteFileBytes(Host(relative), bytes);
}

std::string Win32Folder::Win32(const std::string& relative) const { return win32_ + relative; }
