// The version-information block the system's version library hands out, made from the
// version resource that tav/version_resource.h finds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tav/platform.h"
#include "tav/version_resource.h"

namespace tav {

// Makes the first `copied` bytes of a buffer of `capacity` bytes, read from the resource,
// the block GetFileVersionInfoA hands out: a Unicode block gets the mark "FE2X" after its
// root node when it comes from a PE file and the buffer has room for the mark. A root node
// longer than what the buffer holds (its bytes and, for a Unicode block, the ANSI copies
// after them) is shortened to fit, so that VerQueryValueA never leaves the buffer.
void PrepareBlock(uint8_t* block, size_t copied, size_t capacity, bool markUnicode);

// VerQueryValueA over a block PrepareBlock made.
BOOL QueryVersionValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

}  // namespace tav
