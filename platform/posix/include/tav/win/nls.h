// National-language support for the ANSI code page, which is always 932 here.
//
// MultiByteToWideChar and WideCharToMultiByte convert between UTF-16 and the code pages
// CP_ACP, CP_OEMCP, CP_THREAD_ACP and 932 (all code page 932) or CP_UTF8, as the system
// does: a length of -1 (any negative length) means a NUL-terminated input whose NUL is
// converted and counted; an output size of 0 answers the size needed; an output that is
// too small is filled with as many whole characters as fit and the call answers 0 with
// ERROR_INSUFFICIENT_BUFFER. Code page 932 decodes an invalid byte pair or a lone lead
// byte to U+30FB, encodes characters outside the code page by the best-fit table or as
// the default character ('?' unless lpDefaultChar names another). UTF-8 decodes an invalid
// sequence to U+FFFD and encodes a lone surrogate as U+FFFD. Other code pages answer
// ERROR_INVALID_PARAMETER; flags other than MB_PRECOMPOSED (or 0) answer ERROR_INVALID_FLAGS.
#pragma once
#include "tav/win/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001

UINT GetACP();
BOOL IsDBCSLeadByte(BYTE b);

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                        LPWSTR target, int targetSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                        LPSTR target, int targetSize, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);

// Upper-cases the first `length` bytes in place through UTF-16 (code page 932 to UTF-16,
// upper case, back to code page 932), so a full-width small letter becomes the full-width
// capital and the NEC and IBM duplicates become their preferred codes. Answers the bytes
// written, or 0 when the result did not fit (the bytes that fit are written).
DWORD CharUpperBuffA(LPSTR text, DWORD length);
// A text in place (answers it), or, when the pointer's high word is 0, the single
// character in its low byte (answers the character, zero-extended).
LPSTR CharUpperA(LPSTR text);
