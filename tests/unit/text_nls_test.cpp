// Code page 932 and UTF-8 conversions and upper-casing, as the system does them. The
// recorded tables under tests/data/ come from the Windows build under Wine
// (tests/tools/cp932_reference); both builds must reproduce them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tests/support/cp932_survey.h"
#include "tests/support/test_files.h"

namespace {

std::vector<std::string> RecordedLines(const std::string& name) {
  std::string text = ReadFileBytes(std::string(TAVILON_TEST_SOURCE_DIR) + "/tests/data/" + name);
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(text))
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Compares line by line and names the first difference, not thousands of lines.
void ExpectSameLines(const std::vector<std::string>& recorded, const std::string& surveyed) {
  std::vector<std::string> actual = SplitLines(surveyed);
  ASSERT_FALSE(recorded.empty()) << "recorded table missing";
  for (size_t i = 0; i < recorded.size() && i < actual.size(); ++i)
    ASSERT_EQ(actual[i], recorded[i]) << "first difference at line " << i;
  EXPECT_EQ(actual.size(), recorded.size());
}

std::u16string Decode(UINT cp, const std::string& bytes) {
  WCHAR wide[64];
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), wide, 64);
  return std::u16string(wide, wide + (n > 0 ? n : 0));
}

std::string Encode(UINT cp, const std::u16string& wide, BOOL* used = nullptr) {
  std::vector<WCHAR> units(wide.begin(), wide.end());
  char bytes[128];
  int n = WideCharToMultiByte(cp, 0, units.data(), static_cast<int>(units.size()), bytes, 128,
                              nullptr, used);
  return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
}

TEST(Cp932, UpperCasingMatchesTheRecordedSystemTable) {
  ExpectSameLines(RecordedLines("cp932_upper.txt"), Cp932UpperSurvey());
}

TEST(Cp932, ConversionsMatchTheRecordedSystemChecksums) {
  ExpectSameLines(RecordedLines("cp932_sums.txt"), Cp932ConversionSums());
}

// Every double-byte character converts to one UTF-16 unit and back to itself, except the
// duplicates (NEC row 13 copies of JIS symbols, the NEC-selected IBM extensions, the IBM
// copies of NEC row 13), which come back as the code the system prefers for the character.
TEST(Cp932, EveryDoubleByteCharacterRoundTrips) {
  int characters = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsDBCSLeadByte(static_cast<BYTE>(lead))) continue;
    for (unsigned trail = 1; trail < 256; ++trail) {
      std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      std::u16string wide = Decode(932, pair);
      ASSERT_EQ(wide.size(), 1u) << std::hex << lead << trail;
      if (wide[0] == 0x30FB && pair != "\x81\x45") continue;  // not a character
      ++characters;
      std::string back = Encode(932, wide);
      unsigned code = lead << 8 | trail;
      bool duplicate = (code >= 0x8790 && code <= 0x879C) ||
                       (code >= 0xED40 && code <= 0xEEFC) || (code >= 0xFA4A && code <= 0xFA5B);
      if (duplicate) {
        ASSERT_EQ(back.size(), 2u) << std::hex << code;
        EXPECT_EQ(Decode(932, back), wide) << std::hex << code;
      } else {
        EXPECT_EQ(back, pair) << std::hex << code;
      }
    }
  }
  EXPECT_EQ(characters, 9604);  // JIS X 0208, NEC, IBM and the user-defined area
}

TEST(Cp932, MultiByteToWideCharSizesBuffersAndInvalidBytes) {
  const char text[] = "a\x82\xa0" "b";
  WCHAR wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 4);  // with the NUL
  EXPECT_EQ(MultiByteToWideChar(932, 0, text, 4, nullptr, 0), 3);

  for (WCHAR& w : wide) w = 0xAAAA;
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(wide[0], 0x61);  // what fits is written
  EXPECT_EQ(wide[1], 0x3042);
  EXPECT_EQ(wide[2], 0xAAAA);

  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 0, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 2, nullptr, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // A lead byte at the end, or with a byte that is no trail byte: one U+30FB.
  EXPECT_EQ(Decode(932, "a\x82"), (std::u16string{0x61, 0x30FB}));
  EXPECT_EQ(Decode(932, "\x82\x20" "c"), (std::u16string{0x30FB, 0x63}));
  EXPECT_EQ(Decode(932, std::string("\x82\0", 2)), (std::u16string{0x30FB, 0}));
  // Half-width katakana and the single bytes without a character of their own.
  EXPECT_EQ(Decode(932, "\xb1\x80\xa0\xfd"), (std::u16string{0xFF71, 0x80, 0xF8F0, 0xF8F1}));
}

TEST(Cp932, WideCharToMultiByteDefaultsBestFitAndWholeCharacters) {
  const WCHAR text[] = {0x61, 0x3042, 0x62, 0};
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 5);

  memset(bytes, 0x55, sizeof bytes);
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(bytes[1], 0x55);  // a double-byte character is never split

  BOOL used = TRUE;
  EXPECT_EQ(Encode(932, u"a\u3042", &used), "a\x82\xa0");
  EXPECT_FALSE(used);
  // Outside the code page: the default character, or the best-fit one without it.
  EXPECT_EQ(Encode(932, u"\u4e02\u00a5\u00e9\xd800", &used), "?\\e?");
  EXPECT_TRUE(used);
  const WCHAR lone[] = {0x4E02};
  EXPECT_EQ(WideCharToMultiByte(932, 0, lone, 1, bytes, 8, "\x81\x9b", &used), 2);
  EXPECT_EQ(std::string(bytes, 2), "\x81\x9b");
  // The NEC-selected duplicates encode to the IBM codes, NEC row 13 copies to JIS.
  EXPECT_EQ(Encode(932, Decode(932, "\xed\x40\x87\x90")), "\xfa\x5c\x81\xe0");
}

TEST(Utf8, InvalidSequencesDecodeAsTheSystemDoes) {
  struct Case {
    std::string bytes;
    std::u16string wide;
  };
  const Case cases[] = {
      {"a\xc3\xa9\xe3\x81\x82", u"a\u00e9\u3042"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      {"\xc0\x80", u"\ufffd\ufffd"},          // overlong two-byte form
      {"\xe0\x80\x80", u"\ufffd\ufffd"},      // overlong three-byte form
      {"\xed\xa0\x80", u"\ufffd\ufffd"},      // an encoded surrogate
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {"\xe3\x81", u"\ufffd"},                // cut off by the end
      {"\xe3\x81" "a", u"\ufffd" "a"},        // broken by a wrong byte
      {"\x80\xbf\xfe", u"\ufffd\ufffd\ufffd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(CP_UTF8, c.bytes), c.wide) << c.bytes;

  // A surrogate pair that does not fit: the high half is written, then the call fails.
  WCHAR wide[2] = {0, 0};
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xf0\x9f\x98\x80" "b", 6, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(wide[1], 0xD83D);
}

TEST(Utf8, LoneSurrogatesEncodeAsReplacement) {
  EXPECT_EQ(Encode(CP_UTF8, u"a\U0001F600"), "a\xf0\x9f\x98\x80");
  const std::u16string lone = {0xD800, 0x62, 0xDC00};
  EXPECT_EQ(Encode(CP_UTF8, lone), "\xef\xbf\xbd" "b\xef\xbf\xbd");
  const WCHAR text[] = {0x61, 0xD83D, 0xDE00, 0};
  char bytes[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 6);
}

TEST(Cp932, CharUpperBuffAMapsThroughUtf16) {
  char text[] = "ab\x82\x81\xb1z\x87\x90";  // a, b, full-width a, half-width a, z, NEC equals
  EXPECT_EQ(CharUpperBuffA(text, 8), 8u);
  EXPECT_EQ(std::string(text), "AB\x82\x60\xb1Z\x81\xe0");
  // A lead byte alone at the end: the result does not fit and the byte stays.
  char cut[] = "q\x82";
  EXPECT_EQ(CharUpperBuffA(cut, 2), 0u);
  EXPECT_EQ(std::string(cut), "Q\x82");
  EXPECT_EQ(CharUpperBuffA(cut, 0), 0u);

  char word[] = "w\x83\xbf";  // w, Greek small alpha
  EXPECT_EQ(CharUpperA(word), word);
  EXPECT_EQ(std::string(word), "W\x83\x9f");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t{'q'}))),
            uintptr_t{'Q'});
}

}  // namespace
