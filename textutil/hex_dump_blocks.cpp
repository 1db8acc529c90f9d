/*
 * Each block is measured first and then dumped into text_, while start_ and first_ carry the place
 * in the run between calls, so blocks must come in order and a false answer leaves that place
 * unchanged.
 */
#include "textutil/hex_dump_blocks.h"

#include <utility>

#include "textutil/hex_dump.h"

HexDumpBlocks::HexDumpBlocks(int crlf, std::string prefix, int header)
    : crlf_(crlf), prefix_(std::move(prefix)), header_(header) {}

bool HexDumpBlocks::Next(const void* data, uint32_t count, std::string_view* text) {
  // The caller's prefix, then the address digits above the block's four: none for the
  // first block, whose addresses are the run's.
  linePrefix_ = prefix_;
  const uint64_t high = start_ >> 16;
  if (high != 0) {
    static const char kDigits[] = "0123456789ABCDEF";
    int digits = 1;
    while (digits < 16 && (high >> (4 * digits)) != 0) ++digits;
    // With start_ at 0x120000, high is 0x12 and "12" is appended, so the block's own 0000 reads as
    // 120000.
    for (int d = digits; d-- > 0;) linePrefix_ += kDigits[(high >> (4 * d)) & 15];
  }
  const int header = first_ ? header_ : 0;
  const uint32_t need =
      FormatHexDumpEx(nullptr, 0, nullptr, 0, count, crlf_, linePrefix_.c_str(), header);
  if (need == 0xFFFFFFFFu) return false;
  text_.resize(need);
  if (FormatHexDumpEx(text_.data(), need, data, 0, count, crlf_, linePrefix_.c_str(), header) != 0)
    return false;
  start_ += count;
  first_ = false;
  *text = std::string_view(text_.data(), need - 1);
  return true;
}
