// The hex dump of a run of bytes of any length, made a block at a time with
// FormatHexDumpEx and joined exactly as one call's dump of the whole run would read: the
// header lines once, before the first block, and every address counted from the start of
// the run.
//
// Each block but the last holds kBlockSize bytes, so a block starts at a multiple of
// 0x10000 and its own four-digit addresses are the low digits of the run's: the digits
// above them go into the prefix FormatHexDumpEx puts before every line. Addresses past
// 32 bits take as many digits as they need.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HexDumpBlocks {
 public:
  static constexpr uint32_t kBlockSize = 0x10000;

  // crlf, prefix and header as FormatHexDumpEx takes them (the prefix NUL-free).
  HexDumpBlocks(int crlf, std::string prefix, int header);

  // Sets text to the dump of the next count bytes of the run (without a NUL), valid until
  // the next call. count is kBlockSize for every block but the last; a run of 0 bytes is
  // one call with count 0, which gives the header lines alone. false when the dump of one
  // block would reach 4 GB (a prefix of some hundred kilobytes): nothing is dumped then.
  // The text held is about kBlockSize / 16 lines, whatever the length of the run.
  bool Next(const void* data, uint32_t count, std::string_view* text);

 private:
  int crlf_;
  std::string prefix_;  // the caller's
  int header_;
  bool first_ = true;
  uint64_t start_ = 0;  // of the next block, in the run
  std::string linePrefix_;
  std::vector<char> text_;
};
