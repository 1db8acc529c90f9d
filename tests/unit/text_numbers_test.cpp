// Hexadecimal and decimal readers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "textutil/numbers.h"

namespace {

TEST(TextNumbers, HexReaders) {
  const struct {
    const char* text;
    uint32_t byte, word, dword;
  } cases[] = {
      {"a5", 165, 0xA5, 0xA5},
      {"G1", 1, 1, 1},  // a byte that is no digit counts as 0
      {"123", 0, 0x123, 0x123},
      {"F", 0, 15, 15},
      {"", 0, 0, 0},
      {"ffff", 0, 0xFFFF, 0xFFFF},
      {"12345", 0, 0, 0x12345},
      {"12345678", 0, 0, 0x12345678},
      {"FFFFFFFF", 0, 0, 0xFFFFFFFF},
      {"123456789", 0, 0, 0},
      // 84 71 (a small Cyrillic letter) upper-cases to 84 41, whose trail byte reads as A.
      {"\x84\x71", 10, 10, 10},
      // 83 61 has no other case; its trail byte 61 is no small letter a.
      {"\x83\x61", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexToByte(c.text), c.byte) << c.text;
    EXPECT_EQ(HexToWord(c.text), c.word) << c.text;
    EXPECT_EQ(HexToDWord(c.text), c.dword) << c.text;
  }
}

TEST(TextNumbers, HexToBytesAndDWordBytes) {
  uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(HexToBytes("abc", buffer, 2), 2);
  EXPECT_EQ(buffer[0], 0x0A);
  EXPECT_EQ(buffer[1], 0xBC);
  EXPECT_EQ(buffer[2], 0xEE);
  buffer[0] = 0xEE;
  EXPECT_EQ(HexToBytes("abc", buffer, 1), -1);
  EXPECT_EQ(buffer[0], 0xEE);  // nothing written
  EXPECT_EQ(HexToBytes("", buffer, 0), 0);
  EXPECT_EQ(HexToBytes("ab", buffer, -1), -1);
  EXPECT_EQ(HexToBytes("ab", nullptr, 4), -1);

  uint8_t bytes[4] = {0, 0, 0, 0};
  HexToDWordBytes("12345678", bytes);
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[1], 0x56);
  EXPECT_EQ(bytes[2], 0x34);
  EXPECT_EQ(bytes[3], 0x12);
  uint8_t untouched[4] = {1, 2, 3, 4};
  HexToDWordBytes("1234567", untouched);
  HexToDWordBytes("123456789", untouched);
  EXPECT_EQ(untouched[0], 1);
  EXPECT_EQ(untouched[3], 4);
}

TEST(TextNumbers, ParseNumber) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0x1F", 31},
      {"0X1f", 31},
      {"0x", 0},
      {" -12abc", -12},
      {"+7", 7},
      {"\t\n 42", 42},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"0xFFFFFFFF", -1},  // eight hexadecimal digits are the 32 bits as they are
      {"0x123456789", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},  // held at the bounds
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
  const std::string longDigits(100000, '9');
  EXPECT_EQ(ParseNumber(longDigits.c_str()), INT32_MAX);
}

}  // namespace
