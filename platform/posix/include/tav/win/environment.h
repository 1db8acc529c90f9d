// Process environment with the Win32 rules: names are found without regard to ASCII case,
// values reach the A calls in the ANSI code page, converted from the process's own UTF-8
// environment (and back for SetEnvironmentVariableA).
#pragma once
#include "tav/win/types.h"

// Answers the length without the NUL when it fits in size; otherwise the size needed,
// NUL included, with the buffer untouched. 0 and ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable. A variable that exists under another case keeps its
// own name.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Replaces each %NAME% of a set variable by its value; an unset name, an empty name and a
// lone % stay as they stand. Answers the length of the whole expansion with its NUL in
// characters, a double-byte character counting one (so not the bytes it takes: the caller
// takes the length of the text in its buffer). A buffer too small for it gets the first
// size - 1 characters and a NUL, or, when their bytes do not fit, the whole characters that
// fit and no NUL, with ERROR_INSUFFICIENT_BUFFER (size 0 writes nothing).
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR target, DWORD size);
