// Listing a folder: FindFirstFileA, FindNextFileA, FindClose.
//
// The pattern is a Win32 path (through the drive map of tav/win/file.h), taken apart by
// characters of the code page, whose last component is "*" or "*.*" (every entry, "." and
// ".." included, as Windows lists a folder that is not a drive's root), a name without
// wildcards (that entry alone) or a name with '*' (any run of characters) and '?' (one
// character); names match without regard to the case of the single-byte letters. Entries
// come in the order the host lists them; names are in the ANSI code page. A folder that
// does not exist answers ERROR_PATH_NOT_FOUND, no matching entry ERROR_FILE_NOT_FOUND; the
// end of the listing ERROR_NO_MORE_FILES.
#pragma once
#include "tav/win/types.h"

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE search);
