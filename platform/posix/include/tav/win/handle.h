// Handles of files and access tokens, and the current process.
#pragma once
#include "tav/win/types.h"

// Closes a handle opened by CreateFileA or OpenProcessToken; FALSE with
// ERROR_INVALID_HANDLE for a handle that is not open (closing twice included).
BOOL CloseHandle(HANDLE handle);
// The pseudo-handle of the current process, as on Windows: (HANDLE)-1.
HANDLE GetCurrentProcess();
