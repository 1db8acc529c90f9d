// The hexadecimal dump.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "textutil/hex_dump.h"
#include "textutil/hex_dump_blocks.h"

namespace {

// Checks the hexadecimal dump byte for byte: its column layout, the size it asks for when the
// buffer is too small, and the block-wise form that must join into the same text. Dump wraps one
// FormatHexDumpEx call with a guard byte and returns the text, or the untouched filler when
// nothing was written. An answer of 0 means the dump is complete; otherwise it is the size needed,
// terminating NUL included. Calling first with a null buffer and size 0 therefore gives the size
// for the second call.
const std::string kHeader =
    "ADDR : 00 01 02 03 04 05 06 07 : 08 09 0A 0B 0C 0D 0E 0F : 0123456789ABCDEF";
// As wide as the header: 7 for the address, 24 and 2 for each half of the bytes, and 16 for the
// characters.
const std::string kSeparator(75, '-');

std::string Dump(const std::vector<uint8_t>& data, uint32_t size, uint32_t* answer,
                 int crlf = 0, const char* prefix = "", int header = 1, int32_t offset = 0,
                 uint32_t count = UINT32_MAX) {
  // One byte more than the call is told of, to catch a write past the end.
  std::vector<char> buffer(size + 1, 'Q');
  // UINT32_MAX stands for everything from the offset on: 5 bytes of data with offset 2 give 3.
  if (count == UINT32_MAX) count = static_cast<uint32_t>(data.size()) - offset;
  *answer = FormatHexDumpEx(buffer.data(), size, data.data(), offset, count, crlf, prefix, header);
  EXPECT_EQ(buffer[size], 'Q') << "written past the size";
  // Without a NUL inside the given size the whole filler is returned, which is how the tests
  // recognize a buffer left alone.
  const char* end = static_cast<const char*>(memchr(buffer.data(), 0, size));
  const char* begin = buffer.data();
  return end ? std::string(begin, end) : std::string(begin, begin + size);
}

TEST(HexDump, LinesAsTheyAreLaidOut) {
  uint32_t answer = 1;
  EXPECT_EQ(Dump({}, 1000, &answer), kHeader + "\n" + kSeparator + "\n");
  EXPECT_EQ(answer, 0u);

  // Three columns for each absent byte: five are missing in the first half, which makes 15 blanks,
  // and all eight in the second, which makes 24. The zero byte shows as a dot.
  const std::string line = "0000 : 41 42 00 " + std::string(15, ' ') + ": " +
                           std::string(24, ' ') + ": AB.\n";
  EXPECT_EQ(Dump({0x41, 0x42, 0x00}, 1000, &answer), kHeader + "\n" + kSeparator + "\n" + line);
  EXPECT_EQ(answer, 0u);

  std::vector<uint8_t> all;
  // With the four bytes added below this makes 22, a full line and one of 6. They straddle both
  // ends of the printable range: 0x20 and 0x7E appear as themselves, 0x1F and 0x7F as dots.
  for (int b = 0x1F; b < 0x1F + 18; ++b) all.push_back(static_cast<uint8_t>(b));
  all.push_back(0x7E);
  all.push_back(0x7F);
  all.push_back(0x80);
  all.push_back(0xFF);
  const std::string dump = Dump(all, 1000, &answer, 1, "> ");
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(dump, "> " + kHeader + "\r\n> " + kSeparator + "\r\n" +
                      "> 0000 : 1F 20 21 22 23 24 25 26 : 27 28 29 2A 2B 2C 2D 2E : . !\"#$%&'()*+,-.\r\n"
                      "> 0010 : 2F 30 7E 7F 80 FF " + std::string(6, ' ') + ": " +
                      std::string(24, ' ') + ": /0~...\r\n");

  // Without the header lines; from an offset, with addresses from 0 there.
  EXPECT_EQ(Dump({9, 9, 0x41, 0x42, 0x00}, 1000, &answer, 0, "", 0, 2), line);
  EXPECT_EQ(answer, 0u);
}

TEST(HexDump, ACutDumpAnswersTheExactSize) {
  const std::vector<uint8_t> data(20, 0x61);
  const uint32_t l = 76;  // a full line with a line feed
  // Two header lines, 16 bytes on a full line, 4 bytes on a line that ends 12 characters earlier,
  // and the NUL: 152 + 76 + 64 + 1 = 293.
  const uint32_t whole = 2 * l + l + (l - 12) + 1;
  uint32_t answer = 0;
  const std::string full = Dump(data, whole, &answer);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(full.size(), whole - 1);

  // One byte less holds only the first data line.
  std::string cut = Dump(data, whole - 1, &answer);
  EXPECT_EQ(answer, whole);
  // The second data line no longer fits with its NUL, so it is dropped whole: 228 characters
  // remain of the 292 bytes offered.
  EXPECT_EQ(cut, full.substr(0, 3 * l));

  // No room for a data line: the buffer stays as it was.
  for (uint32_t size : {0u, 1u, 2 * l, 3 * l}) {
    // Even 228 bytes are too few, as the first data line would fit but not the NUL behind it. With
    // 229 it appears.
    cut = Dump(data, size, &answer);
    EXPECT_EQ(answer, whole) << size;
    EXPECT_EQ(cut, std::string(size, 'Q')) << size;
  }
  EXPECT_EQ(Dump(data, 3 * l + 1, &answer), full.substr(0, 3 * l));
  // Header lines only, and not even those.
  EXPECT_EQ(Dump({}, 2 * l + 1, &answer).size(), 2 * l);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(Dump({}, 2 * l, &answer), std::string(2 * l, 'Q'));
  EXPECT_EQ(answer, 2 * l + 1);
}

TEST(HexDump, AddressesAboveFFFFWidenTheirLines) {
  std::vector<uint8_t> data(0x10000 + 20, 0x30);
  uint32_t answer = 0;
  const uint32_t need = FormatHexDumpEx(nullptr, 0, data.data(), 0,
                                        static_cast<uint32_t>(data.size()), 0, "", 1);
  const std::string dump = Dump(data, need, &answer);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(dump.size(), need - 1);
  // The search starts before the final line feed, or it would find that one and give an empty last
  // line.
  const size_t last = dump.rfind("\n", dump.size() - 2) + 1;
  EXPECT_EQ(dump.substr(last, 8), "10010 : ");
  // Five address digits, 55 columns up to the characters, 4 characters and the line feed.
  EXPECT_EQ(dump.size() - last, 5 + 55 + 4 + 1u);
  EXPECT_NE(dump.find("\nFFF0 : "), std::string::npos);
  EXPECT_NE(dump.find("\n10000 : "), std::string::npos);
}

// For any block, prefix and line end: the answer of a call that is too small is the size
// with which the next call dumps every byte, and a cut dump is whole lines of the full one.
TEST(HexDump, TheAnsweredSizeIsEnough) {
  // A fixed seed makes every run use the same data and sizes, so a failure can be repeated.
  std::mt19937 random(10);
  std::vector<uint8_t> data(5000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  const char* prefixes[] = {"", "#", "    "};
  for (int round = 0; round < 300; ++round) {
    // Half the rounds stay below 40 bytes, where empty dumps and partial lines are frequent.
    const uint32_t count = random() % 2 ? random() % 40 : random() % 5000;
    const int crlf = random() % 2;
    const int header = random() % 2;
    const char* prefix = prefixes[random() % 3];
    const uint32_t need = FormatHexDumpEx(nullptr, 0, data.data(), 0, count, crlf, prefix, header);
    ASSERT_GT(need, 0u);
    uint32_t answer = 1;
    const std::string full = Dump(data, need, &answer, crlf, prefix, header, 0, count);
    ASSERT_EQ(answer, 0u) << count;
    ASSERT_EQ(full.size(), need - 1);
    // Lies between 0 and need - 1, so this call is always too small.
    const uint32_t smaller = static_cast<uint32_t>(random() % need);
    const std::string cut = Dump(data, smaller, &answer, crlf, prefix, header, 0, count);
    ASSERT_EQ(answer, need);
    if (cut != std::string(smaller, 'Q')) {
      ASSERT_LT(cut.size(), smaller);
      ASSERT_EQ(full.compare(0, cut.size(), cut), 0);
      ASSERT_EQ(cut.back(), '\n');
    }
  }
}

// A run dumped block by block joins exactly as the one-call dump of the whole run: the
// header once, the addresses past each block's 0xFFFF, the last partial line.
TEST(HexDumpBlocks, JoinAsOneDump) {
  std::mt19937 random(23);
  // Reaches past 0x100000, where addresses grow to six digits, and ends in a line of 5 bytes,
  // since 37 is 2 * 16 + 5.
  std::vector<uint8_t> data(0x100000 + 0x10000 + 37);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  struct Run {
    uint32_t count;
    int crlf;
    const char* prefix;
    int header;
  } runs[] = {
      {0, 0, "", 1},           {0, 1, "> ", 0},         {5, 0, "", 1},
      {16, 1, "#", 0},         {0x10000, 0, "", 1},     {0x10000 + 16, 1, "> ", 1},
      {0x30000 + 37, 0, "    ", 0},
      {static_cast<uint32_t>(data.size()), 1, "> ", 1},  // six-digit addresses
  };
  for (const Run& r : runs) {
    const uint32_t need = FormatHexDumpEx(nullptr, 0, data.data(), 0, r.count, r.crlf, r.prefix,
                                          r.header);
    std::vector<char> one(need);
    ASSERT_EQ(FormatHexDumpEx(one.data(), need, data.data(), 0, r.count, r.crlf, r.prefix,
                              r.header),
              0u);
    // Next is told neither address nor position, so this object must carry them from block to
    // block. The blocks have to be passed in order, and each run needs an object of its own.
    HexDumpBlocks blocks(r.crlf, r.prefix, r.header);
    std::string joined;
    uint32_t done = 0;
    // The body runs once even for a count of 0, because the header lines of an empty dump come
    // from that call.
    do {
      const uint32_t n = r.count - done < HexDumpBlocks::kBlockSize ? r.count - done
                                                                    : HexDumpBlocks::kBlockSize;
      std::string_view text;
      ASSERT_TRUE(blocks.Next(data.data() + done, n, &text));
      joined += text;
      done += n;
    } while (done < r.count);
    // The comparison leaves out the NUL that need counts.
    EXPECT_TRUE(joined == std::string(one.data(), need - 1))
        << r.count << " bytes, prefix \"" << r.prefix << "\": the joined dump differs from one call's";
  }
}

}  // namespace
