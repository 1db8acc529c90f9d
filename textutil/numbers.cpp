/*
 * Texts become numbers here in two ways: hexadecimal input is cut into pairs that PairValue turns
 * into bytes, and decimal input is accumulated digit by digit. PairsValue pads a text to its full
 * width and joins the pairs for the word, double-word and "0x" forms. The functions that fill a
 * byte buffer call PairValue directly, after checking lengths so that a refused text writes
 * nothing.
 */
#include "textutil/numbers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "textutil/ansi_text.h"

using textutil::LeadBytes;
using textutil::TextOf;

namespace {

// Knows upper-case letters only: 'a' would give 0, so PairValue upper-cases first.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 0;
}

// Two bytes as HexToByte reads them: upper-cased as a text of their own.
uint8_t PairValue(std::string_view pair, const LeadBytes& lead) {
  if (pair.size() != 2) return 0;
  const std::string upper = textutil::UpperCopy(pair, lead);
  return static_cast<uint8_t>(16 * DigitValue(upper[0]) + DigitValue(upper[1]));
}

// The digits with "0" in front up to width bytes, or nothing when longer.
bool Padded(std::string_view text, size_t width, std::string* out) {
  if (text.size() > width) return false;
  out->assign(width - text.size(), '0');
  out->append(text);
  return true;
}

// The first pair ends up highest: "ABC" with width 4 becomes "0ABC", giving 0x0A and then 0x0ABC.
// The width must be even, and at most 8 to fit the result.
uint32_t PairsValue(std::string_view text, size_t width) {
  std::string digits;
  if (!Padded(text, width, &digits)) return 0;
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  uint32_t value = 0;
  for (size_t i = 0; i < width; i += 2)
    value = value << 8 | PairValue(std::string_view(digits).substr(i, 2), lead);
  return value;
}

}  // namespace

uint8_t HexToByte(const char* text) { return PairValue(TextOf(text), textutil::AnsiLeadBytes()); }

uint16_t HexToWord(const char* text) {
  return static_cast<uint16_t>(PairsValue(TextOf(text), 4));
}

uint32_t HexToDWord(const char* text) { return PairsValue(TextOf(text), 8); }

int HexToBytes(const char* text, uint8_t* buffer, int size) {
  std::string_view t = TextOf(text);
  // Declared outside the branch because t may point into it until the loop ends.
  std::string digits;
  if (t.size() % 2) {
    digits = "0";
    digits.append(t);
    t = digits;
  }
  const size_t count = t.size() / 2;
  if (size < 0 || static_cast<size_t>(size) < count || count > INT32_MAX) return -1;
  if (count > 0 && !buffer) return -1;
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  for (size_t i = 0; i < count; ++i) buffer[i] = PairValue(t.substr(2 * i, 2), lead);
  return static_cast<int>(count);
}

void HexToDWordBytes(const char* text, uint8_t* bytes) {
  const std::string_view t = TextOf(text);
  if (t.size() != 8 || !bytes) return;
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  // Pairs are taken from the end: "12345678" is stored as 78 56 34 12.
  for (size_t i = 0; i < 4; ++i) bytes[i] = PairValue(t.substr(6 - 2 * i, 2), lead);
}

int32_t ParseNumber(const char* text) {
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  const std::string upper = textutil::UpperCopy(TextOf(text), lead);
  // A bare "0x" is too short for this branch and goes on to the decimal part, which stops at the X
  // and gives 0.
  if (upper.size() >= 3 && upper[0] == '0' && upper[1] == 'X') {
    const uint32_t bits = PairsValue(std::string_view(upper).substr(2), 8);
    int32_t value;
    // The bits are kept unchanged, so "0xFFFFFFFF" gives -1.
    memcpy(&value, &bits, sizeof value);
    return value;
  }
  size_t i = 0;
  while (i < upper.size() && textutil::IsBlank(static_cast<unsigned char>(upper[i]))) ++i;
  bool negative = false;
  if (i < upper.size() && (upper[i] == '+' || upper[i] == '-')) negative = upper[i++] == '-';
  // Accumulated as a negative number, whose range holds both bounds.
  int64_t value = 0;
  for (; i < upper.size() && upper[i] >= '0' && upper[i] <= '9'; ++i) {
    value = value * 10 - (upper[i] - '0');
    // Holding the value one below the minimum marks it as too large and keeps any number of
    // further digits from overflowing 64 bits.
    if (value < INT32_MIN) value = INT32_MIN - int64_t{1};
  }
  if (negative) return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
  // 2147483648 without a minus is one too large and gives INT32_MAX.
  return value < -int64_t{INT32_MAX} ? INT32_MAX : static_cast<int32_t>(-value);
}
