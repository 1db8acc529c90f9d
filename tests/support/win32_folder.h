// A temporary folder that the code under test reaches by a Win32 path on both builds: on
// Windows by its own path, elsewhere by a drive letter mapped to it (TAVILON_DRIVES, set
// while the object lives).
#pragma once
#include <memory>
#include <string>

#include "tests/support/test_files.h"

class Win32Folder {
 public:
  Win32Folder();
  ~Win32Folder();
  Win32Folder(const Win32Folder&) = delete;
  Win32Folder& operator=(const Win32Folder&) = delete;

  // Where the test writes its fixtures. relative is a code-page text with '\' separators,
  // as the Win32 calls take it.
  const std::string& host() const { return host_; }
  std::string Host(const std::string& relative) const;
  // Makes a folder, or writes a file, at a path relative to the folder (a code-page text).
  void MakeFolder(const std::string& relative) const;
  void Put(const std::string& relative, const std::string& bytes) const;
  // The folder and a path inside it as the Win32 calls take them ('\' separators).
  const std::string& win32() const { return win32_; }
  std::string Win32(const std::string& relative) const;

 private:
  std::string host_;
  std::string win32_;
  std::unique_ptr<ScopedDriveLetter> drive_;  // the native build's drive T:
};

// A relative Win32 path (code page 932, '\' separators) in the host's own form: on Linux
// UTF-8 with '/', converted before the separators are replaced so that no second byte is
// taken for one; on Windows the path itself.
std::string HostRelative(const std::string& relative);
