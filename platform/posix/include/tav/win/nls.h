// National-language support for the ANSI code page, which is always 932 here.
#pragma once
#include "tav/win/types.h"

#define CP_ACP 0
#define CP_UTF8 65001

UINT GetACP();
BOOL IsDBCSLeadByte(BYTE b);
