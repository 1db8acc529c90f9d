// System message texts and local memory.
//
// FormatMessageA serves FORMAT_MESSAGE_FROM_SYSTEM from a table of this layer's own texts
// for the system error codes the library can meet, in any language id (0x400 included);
// each text ends with "\r\n", insert sequences are never expanded. A code without a text
// answers 0 with ERROR_MR_MID_NOT_FOUND. With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer
// argument receives a pointer to a text that LocalFree releases; otherwise the text goes
// into the buffer of size characters, and one that does not fit answers 0 with
// ERROR_INSUFFICIENT_BUFFER.
#pragma once
#include <cstdarg>

#include "tav/win/types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, va_list* arguments);
// Releases what FormatMessageA allocated; answers null.
HLOCAL LocalFree(HLOCAL memory);
