// Locale information: the native name of a language (LOCALE_SNATIVELANGNAME), from the
// names the system keeps, recorded under Wine for every language id that has one.
//
// GetLocaleInfoA answers the name in the ANSI code page with LOCALE_USE_CP_ACP; without
// it in the language's own ANSI code page, which this layer can write only when that is
// code page 932 (or the language has none) or the name is plain ASCII: any other case
// answers 0 with ERROR_INVALID_PARAMETER. Counts include the NUL; a size of 0 answers the
// size needed; a buffer too small answers 0 with ERROR_INSUFFICIENT_BUFFER. An unknown id
// or one above 0xFFFF (with a sort id) answers 0 with ERROR_INVALID_PARAMETER, another kind
// 0 with ERROR_INVALID_FLAGS. LOCALE_IDEFAULTANSICODEPAGE answers the language's ANSI code
// page as decimal digits.
#pragma once
#include "tav/win/types.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;

#define LOCALE_SNATIVELANGNAME 0x00000004
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
#define LOCALE_USE_CP_ACP 0x40000000

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size);
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);
