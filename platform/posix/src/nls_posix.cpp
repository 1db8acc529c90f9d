#include "tav/platform.h"

UINT GetACP() { return 932; }

// Shift-JIS lead bytes of code page 932.
BOOL IsDBCSLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
