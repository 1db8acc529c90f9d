// Version information of executable files (PE and NE), as the system's version library
// hands it out.
//
// GetFileVersionInfoSizeA announces the buffer size: for a PE file twice the resource's
// length plus 4, for an NE file (length - 52) * 4. GetFileVersionInfoA copies the
// resource into the buffer (up to its size) and, for a Unicode (PE) block, writes "FE2X"
// after the root node; the rest of the buffer is where VerQueryValueA puts the ANSI
// copies of the texts it answers. Among several languages of the resource the system's
// choice is taken: neutral, then Japanese (the user's language here), then US English,
// else the first one. VerQueryValueA matches each component of the sub-block path without
// regard to case (ASCII letters), skips empty components (leading, doubled or trailing
// backslashes), answers texts of a Unicode block converted to the ANSI code page with
// their length in bytes, and binary values with theirs.
#pragma once
#include "tav/win/types.h"

typedef UINT* PUINT;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

// 0 with ERROR_FILE_NOT_FOUND (or the open's error) when the file cannot be read, 0 with
// ERROR_RESOURCE_DATA_NOT_FOUND when it holds no version resource. *handle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// FALSE with ERROR_RESOURCE_TYPE_NOT_FOUND (and *length 0) when a component is missing.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);
