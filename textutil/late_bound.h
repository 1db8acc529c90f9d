// Drawing and window calls that older systems lack, found when they are called: each call
// loads its system module, looks the function up, calls it and releases the module. A
// module or function that is not there answers 0 and does nothing else.
#pragma once
#include "tav/platform.h"

// AlphaBlend of msimg32.dll: 1 when it succeeded, else 0.
int CallAlphaBlend(HDC destination, int xDestination, int yDestination, int widthDestination,
                   int heightDestination, HDC source, int xSource, int ySource,
                   int widthSource, int heightSource, BLENDFUNCTION blend);
// SetLayeredWindowAttributes of user32.dll: its answer, or 0.
BOOL CallSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
// UpdateLayeredWindow of user32.dll: its answer, or 0.
BOOL CallUpdateLayeredWindow(HWND window, HDC screen, POINT* position, SIZE* size, HDC source,
                             POINT* sourcePosition, COLORREF key, BLENDFUNCTION* blend,
                             DWORD flags);
