// OutputDebugStringA. On Windows the text reaches an attached debugger. Here it goes to
// the file named by the environment variable TAVILON_DEBUG_OUTPUT ("-" for standard
// error); without the variable it is dropped, as on Windows without a debugger.
#pragma once
#include "tav/win/types.h"

void OutputDebugStringA(LPCSTR text);
