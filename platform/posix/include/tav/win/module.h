// Modules: shared objects found and loaded the way Windows finds DLLs.
//
// A bare file name first answers a module already loaded with that base name (regardless
// of case), whichever folder it came from. Otherwise LoadLibraryA and LoadLibraryExA
// without search flags look it up, case-insensitively, in the folder of the running
// program (the application directory), then by the dynamic loader on its own search path
// (LD_LIBRARY_PATH, the run path, the system folders), then in the current directory, as
// the standard search order of Windows does after the system folders. LoadLibraryExA
// with LOAD_LIBRARY_SEARCH_APPLICATION_DIR, _SYSTEM32 or _DEFAULT_DIRS (both) looks only
// in those folders, the system folder being GetSystemDirectoryA's; no user folders are
// ever added. A name with a slash or backslash is a path; backslashes count as slashes.
//
// The system modules the layer provides itself (KERNEL32.DLL) are found first, by name in
// any letter case: always loaded, they hand out the layer's own functions of that module,
// and releasing them does nothing. Other system modules (user32, msimg32, ...) are not
// there, so a call that looks them up at run time finds nothing, as on a system without
// them.
#pragma once
#include "tav/win/types.h"

#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Answers the module when it is loaded, without changing its load count.
HMODULE GetModuleHandleA(LPCSTR name);
// The file of a loaded module, or of the running program for a null module.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
