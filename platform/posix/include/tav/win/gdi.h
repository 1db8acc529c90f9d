// Drawing types that late-bound calls pass through. The layer draws nothing: it has no
// device contexts, and the drawing modules (msimg32) are not there.
#pragma once
#include "tav/win/types.h"

struct HDC__;
typedef HDC__* HDC;
typedef DWORD COLORREF;

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};

struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
