// String sets, byte search, centring, wildcard comparison, markup escaping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/hex_text.h"
#include "textutil/string_services.h"

namespace {

TEST(TextServices, GetNthStringBounded) {
  const char set[] = "ab\0c\0\0d";  // 8 bytes with the final NUL
  EXPECT_EQ(GetNthStringBounded(set, 0, 8), set);
  EXPECT_EQ(GetNthStringBounded(set, 1, 8), set + 3);
  EXPECT_EQ(GetNthStringBounded(set, 2, 8), set + 5);  // the empty string
  EXPECT_EQ(GetNthStringBounded(set, 3, 8), set + 6);
  EXPECT_EQ(GetNthStringBounded(set, 4, 8), nullptr);  // starts at the end
  EXPECT_EQ(GetNthStringBounded(set, 3, 6), nullptr);  // beyond the size given
  EXPECT_EQ(GetNthStringBounded(set, 0, 0), nullptr);
  EXPECT_EQ(GetNthStringBounded(set, -1, 8), nullptr);
}

TEST(TextServices, FindBytes) {
  const uint8_t data[] = {1, 2, 1, 2, 3, 9};
  const uint8_t pattern[] = {1, 2, 3};
  EXPECT_EQ(FindBytes(data, pattern, 4, 3), data + 2);
  EXPECT_EQ(FindBytes(data, pattern, 2, 3), nullptr);  // start positions 0 and 1 only
  EXPECT_EQ(FindBytes(data, pattern, 3, 3), data + 2);
  EXPECT_EQ(FindBytes(data, pattern, 0, 3), nullptr);
  EXPECT_EQ(FindBytes(data, pattern, 3, 0), data);
  const uint8_t same[] = {7, 7, 7, 7};
  const uint8_t two[] = {7, 7};
  EXPECT_EQ(FindBytes(same, two, 3, 2), same);
}

TEST(TextServices, CenterText) {
  char buffer[128];
  EXPECT_EQ(CenterText("123456789", buffer, sizeof buffer), 44);
  EXPECT_EQ(std::string(buffer), std::string(35, ' ') + "123456789");
  EXPECT_EQ(CenterText("", buffer, sizeof buffer), 39);
  const std::string wide(100, 'w');
  EXPECT_EQ(CenterText(wide.c_str(), buffer, sizeof buffer), 100);
  EXPECT_EQ(CenterText("x", buffer, 10), 9);  // cut to the buffer
  memset(buffer, 'Q', 4);
  EXPECT_EQ(CenterText("x", buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'Q');
}

TEST(TextServices, MatchPattern) {
  const struct {
    const char *a, *b;
    int match;
  } cases[] = {
      {"x.z", "xyz", 1}, {"xyz", "x.z", 1}, {"xyz*", "xy", 1}, {"xy", "xyz*", 1},
      {"xyz", "xy", 0},  {"", "*", 0},      {"*", "", 0},      {"*", "anything", 1},
      {"abc", "abd", 0}, {"ab*", "ac", 0},  {"...", "abc", 1}, {"...", "ab", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.a, c.b), c.match) << c.a << " " << c.b;
}

TEST(TextServices, EscapeMarkup) {
  const struct {
    std::string text;
    int size;
    std::string result;
  } cases[] = {
      {"a<b", 16, "a&lt;b"},
      {"&\"'>", 64, "&amp;&quot;&apos;&gt;"},
      {"x\ty\x7F", 16, "x y\x7F"},
      // Half-width katakana stay, double-byte characters stay whole; 80, A0 and FD to FF
      // are no characters of code page 932, nor is a lead byte at the end.
      {"\xB1\xDF\x82\xA0", 16, "\xB1\xDF\x82\xA0"},
      {"\x80\xA0\xFD\xFE\xFFz", 16, "     z"},
      {"ab\x82", 16, "ab "},
      // Stops once more than size - 6 bytes are written, or when the next replacement
      // would take the last byte.
      {"abcdefghijkl", 10, "abcde"},
      {"a&b", 8, "a&amp;"},
      {"aa&b", 8, "aa&amp;"},
      {"aaa&b", 8, "aaa"},
      {"ab\"c", 8, "ab"},
      {"abcdef", 6, "a"},
      {"abc", 5, ""},
      {"abc", 1, ""},
  };
  for (const auto& c : cases) {
    char buffer[80];
    memset(buffer, 'Q', sizeof buffer);
    EXPECT_EQ(EscapeMarkup(c.text.c_str(), buffer, c.size), 1);
    EXPECT_EQ(Hex(buffer), Hex(c.result)) << Hex(c.text) << " size " << c.size;
    // Zeros up to the size, nothing after it.
    for (int i = static_cast<int>(c.result.size()); i < c.size; ++i) EXPECT_EQ(buffer[i], 0);
    EXPECT_EQ(buffer[c.size], 'Q');
  }
  char untouched = 'Q';
  EXPECT_EQ(EscapeMarkup("abc", &untouched, 0), 1);
  EXPECT_EQ(untouched, 'Q');
}

// Of the bytes from 0x80 on that are no lead bytes, exactly the half-width katakana are
// kept: the system's answer on both builds.
TEST(TextServices, EscapeMarkupKeepsTheSingleByteCharacters) {
  std::string kept;
  for (int b = 0x80; b < 0x100; ++b) {
    const char text[2] = {static_cast<char>(b), 0};
    char buffer[8];
    EscapeMarkup(text, buffer, sizeof buffer);
    if (buffer[0] != ' ') kept.push_back(static_cast<char>(b));
  }
  std::string expected;
  for (int b = 0x81; b < 0x100; ++b) {
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) continue;  // lead bytes
    if (b >= 0xA1 && b <= 0xDF) expected.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(Hex(kept), Hex(expected));
}

}  // namespace
