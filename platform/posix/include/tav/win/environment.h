// Process environment with the Win32 buffer rules.
#pragma once
#include "tav/win/types.h"

// Answers the length without the NUL when it fits in size; otherwise the size needed,
// NUL included, with the buffer untouched. 0 and ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

// The system folder: here the folder where the system keeps its shared libraries.
// Answers the length without the NUL, or the size needed with the NUL when it does not fit.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
