// Win32 paths to host paths through the drive map (see tav/win/file.h for the rules).
#pragma once
#include <string>

#include "tav/win32_path.h"

struct ResolvedPath {
  std::string host;            // the host path, UTF-8
  bool parentMissing = false;  // a folder on the way does not exist (ERROR_PATH_NOT_FOUND)
};

// '\' and '/' both separate the components of a Win32 path; a code-page path is taken
// apart by the character walk of tav/win32_path.h, never byte by byte.
inline bool IsWin32Separator(char c) { return win32path::IsSeparator(c); }
inline bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The host folder of a drive letter (C: is "/" unless mapped), or "" when the drive is not
// mapped.
std::string DriveRoot(char letter);

// Resolves a Win32 path (ANSI) to a host path. On failure answers false with the Win32 error
// set (an unmapped drive, a malformed path). Success does not mean that the path exists: a
// missing last component is kept as written and the caller's stat tells.
bool ResolveWin32Path(const char* path, ResolvedPath* out);

// The Win32 error for an errno of a call on a resolved path.
unsigned long Win32ErrorFor(int error, const ResolvedPath& path);

// The file a Win32 path names, opened for reading: a descriptor, or -1 with the Win32 error
// set. Only a regular file is opened (without waiting on a FIFO); a folder, a device, a FIFO
// or a socket answers ERROR_ACCESS_DENIED, as a folder does on Windows.
int OpenWin32PathForReading(const char* path);
