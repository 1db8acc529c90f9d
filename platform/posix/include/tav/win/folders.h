// The system's folders, as Win32 paths (the drive map of tav/win/file.h finds them).
//
// The Windows folder is the text "WindowsDirectory" of the captured identity (see
// tav/win/version.h), else the text value "SystemRoot" of HKLM\SOFTWARE\Microsoft\Windows
// NT\CurrentVersion in the registry store (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion
// on a 95/98/Me identity), "C:\Windows" ("C:\WINDOWS" on a 95/98/Me identity) without it. The system folder is the Windows folder
// with "\system32" ("\SYSTEM" on a 95/98/Me identity). The temporary folder is the first
// set of TMP, TEMP, USERPROFILE and the Windows folder, made a full path, with a trailing
// backslash.
//
// Each call answers the length without the NUL when the text fits in size, otherwise the
// size needed with the NUL (the buffer then gets nothing).
#pragma once
#include "tav/win/types.h"

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
