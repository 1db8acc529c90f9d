#include "textutil/hex_dump.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "textutil/ansi_text.h"

namespace {

constexpr char kHeader[] =
    "ADDR : 00 01 02 03 04 05 06 07 : 08 09 0A 0B 0C 0D 0E 0F : 0123456789ABCDEF";
constexpr size_t kContent = sizeof kHeader - 1;  // 75
constexpr char kDigits[] = "0123456789ABCDEF";
// A data line's content beside its address and characters: " : ", two groups of eight
// byte texts, two dividers.
constexpr size_t kLineFixed = 3 + 24 + 2 + 24 + 2;

// Hexadecimal digits of the address of a line: four, or more above 0xFFFF.
size_t AddressDigits(uint32_t a) {
  size_t digits = 4;
  while (digits < 8 && (a >> (4 * digits)) != 0) ++digits;
  return digits;
}

// The length of the whole dump, without the NUL.
uint64_t DumpLength(uint32_t count, size_t prefix, size_t lineEnd, bool header) {
  const uint64_t lines = (uint64_t{count} + 15) / 16;
  uint64_t total = header ? 2 * (prefix + kContent + lineEnd) : 0;
  total += lines * (prefix + kLineFixed + lineEnd) + count;
  // Addresses: every line has four digits, and each line whose start needs more digits
  // adds one per extra digit. The line starts 16 * j need d + 1 digits from j = 16^(d-1).
  total += 4 * lines;
  for (uint64_t first = 0x1000; first < lines; first *= 16) total += lines - first;
  return total;
}

class Writer {
 public:
  explicit Writer(char* out) : out_(out) {}
  void Put(std::string_view text) {
    memcpy(out_ + at_, text.data(), text.size());
    at_ += text.size();
  }
  void Put(char c) { out_[at_++] = c; }
  size_t at() const { return at_; }

 private:
  char* out_;
  size_t at_ = 0;
};

}  // namespace

uint32_t FormatHexDumpEx(char* buffer, uint32_t size, const void* data, int32_t offset,
                         uint32_t count, int crlf, const char* prefix, int header) {
  const std::string_view pre = textutil::TextOf(prefix);
  const std::string_view lineEnd = crlf ? "\r\n" : "\n";
  const bool withHeader = header != 0;
  const uint64_t need = DumpLength(count, pre.size(), lineEnd.size(), withHeader) + 1;
  const uint32_t needAnswer = need > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(need);
  const uint64_t headerLength = withHeader ? 2 * (pre.size() + kContent + lineEnd.size()) : 0;
  const size_t fixedLine = pre.size() + kLineFixed + lineEnd.size();
  // Nothing when not even the header lines and the first data line fit.
  const uint64_t first = count == 0 ? 0 : fixedLine + 4 + (count < 16 ? count : 16);
  if (!buffer || uint64_t{size} < headerLength + first + 1) return needAnswer;

  const uint8_t* bytes = static_cast<const uint8_t*>(data) + offset;
  Writer out(buffer);
  if (withHeader) {
    out.Put(pre);
    out.Put(std::string_view(kHeader, kContent));
    out.Put(lineEnd);
    out.Put(pre);
    for (size_t i = 0; i < kContent; ++i) out.Put('-');
    out.Put(lineEnd);
  }
  bool whole = true;
  for (uint64_t a = 0; a < count; a += 16) {
    const uint32_t start = static_cast<uint32_t>(a);
    const uint32_t n = count - start < 16 ? count - start : 16;
    const size_t digits = AddressDigits(start);
    if (uint64_t{out.at()} + fixedLine + digits + n + 1 > size) {
      whole = false;
      break;
    }
    out.Put(pre);
    for (size_t d = digits; d-- > 0;) out.Put(kDigits[(start >> (4 * d)) & 15]);
    out.Put(" : ");
    for (uint32_t i = 0; i < 16; ++i) {
      if (i == 8) out.Put(": ");
      if (i < n) {
        out.Put(kDigits[bytes[start + i] >> 4]);
        out.Put(kDigits[bytes[start + i] & 15]);
        out.Put(' ');
      } else {
        out.Put("   ");
      }
    }
    out.Put(": ");
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t c = bytes[start + i];
      out.Put(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '.');
    }
    out.Put(lineEnd);
  }
  out.Put('\0');
  return whole ? 0 : needAnswer;
}

uint32_t FormatHexDump(char* buffer, uint32_t size, const void* data, uint32_t count, int crlf,
                       const char* prefix) {
  return FormatHexDumpEx(buffer, size, data, 0, count, crlf, prefix, 1);
}
