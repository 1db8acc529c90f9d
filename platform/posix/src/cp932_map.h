// The code page 932 tables, generated at build time by platform/posix/gen_cp932_map.py.
#pragma once
#include <cstdint>

// Lead bytes 0x81-0x9F and 0xE0-0xFC, in this order.
constexpr int kCp932LeadCount = 60;
constexpr int Cp932LeadIndex(unsigned lead) {
  return lead >= 0x81 && lead <= 0x9F   ? static_cast<int>(lead - 0x81)
         : lead >= 0xE0 && lead <= 0xFC ? static_cast<int>(lead - 0xE0 + 31)
                                        : -1;
}

// The character of every byte that is not a lead byte.
extern const uint16_t kCp932SingleToWide[256];
// The character of a lead byte and a trail byte; 0x30FB for a pair that is not a character.
extern const uint16_t kCp932DoubleToWide[kCp932LeadCount][256];
// The code of each UTF-16 code unit: below 0x100 one byte, else lead * 256 + trail; 0 for
// none (except for U+0000 itself). Best-fit replacements are included.
extern const uint16_t kCp932FromWide[65536];

struct Cp932CasePair {
  uint16_t from;
  uint16_t to;
};
// Lower-case characters of the code page and their capitals, sorted by `from`.
extern const Cp932CasePair kCp932Upper[];
extern const int kCp932UpperCount;
