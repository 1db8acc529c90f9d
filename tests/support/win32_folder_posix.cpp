#include <cstdlib>
#include <filesystem>

#include "tav/platform.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

Win32Folder::Win32Folder() : host_(MakeTempDir("win32")) {
  const char* drives = getenv("TAVILON_DRIVES");
  hadDrives_ = drives != nullptr;
  if (drives) savedDrives_ = drives;
  SetEnv("TAVILON_DRIVES", (hadDrives_ ? savedDrives_ + ":" : std::string()) + "T=" + host_);
  win32_ = "T:\\";
}

Win32Folder::~Win32Folder() {
  if (hadDrives_) {
    SetEnv("TAVILON_DRIVES", savedDrives_);
  } else {
    UnsetEnv("TAVILON_DRIVES");
  }
  RemovePath(host_);
}

std::string Win32Folder::Host(const std::string& relative) const {
  std::string path = host_ + "/";
  for (char c : relative) path += c == '\\' ? '/' : c;
  return path;
}

std::string Win32Folder::Win32(const std::string& relative) const { return win32_ + relative; }

WritableWindowsFolder::WritableWindowsFolder() : root_(MakeTempDir("drive-c")) {
  const char* drives = getenv("TAVILON_DRIVES");
  hadDrives_ = drives != nullptr;
  if (drives) savedDrives_ = drives;
  SetEnv("TAVILON_DRIVES", (hadDrives_ ? savedDrives_ + ":" : std::string()) + "C=" + root_);
  char folder[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryA(folder, sizeof folder);
  // "C:\Windows" (or whatever the identity says) below the mapped root.
  std::string below = n > 3 && n < sizeof folder ? std::string(folder + 3, n - 3) : "Windows";
  for (char& c : below)
    if (c == '\\') c = '/';
  host_ = root_ + "/" + below;
  std::filesystem::create_directories(host_);
}

WritableWindowsFolder::~WritableWindowsFolder() {
  if (hadDrives_) {
    SetEnv("TAVILON_DRIVES", savedDrives_);
  } else {
    UnsetEnv("TAVILON_DRIVES");
  }
  RemovePath(root_);
}

std::string WritableWindowsFolder::Host(const std::string& name) const {
  return host_ + "/" + name;
}
