// Stepping through texts of the ANSI code page one character at a time.
#pragma once
#include <cstddef>
#include <string>

#include "tav/platform.h"

// Bytes of the character at position i: 2 for a lead byte (as the system's lead-byte test
// tells) with a byte after it, else 1.
inline size_t CharLengthAt(const std::string& text, size_t i) {
  return IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
}
