// The table of well-known texts, search and replace, and the escape codec over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/hex_text.h"
#include "textcodec/escape_codec.h"
#include "textcodec/known_texts.h"

namespace {

TEST(KnownTexts, JapaneseEntriesAreShiftJisBytes) {
  ASSERT_EQ(KnownTexts.size(), 49);
  // Shift-JIS bytes taken from iconv (CP932), independently of the build's converter.
  EXPECT_EQ(Hex(KnownTexts[19]), "93fa967b8cea");  // the Japanese language, 3 characters
  EXPECT_EQ(Hex(KnownTexts[30]), "8341834e835683878393");
  EXPECT_EQ(Hex(KnownTexts[31]), "906583458342839383688345836e83938368838b");
  EXPECT_EQ(Hex(KnownTexts[32]), "835483438359");
}

TEST(KnownTexts, EntriesInTheirCodecOrder) {
  EXPECT_EQ(KnownTexts[0], "Microsoft Corporation");
  EXPECT_EQ(KnownTexts[14], "Windows");
  EXPECT_EQ(KnownTexts[18], "Copyright");
  EXPECT_EQ(KnownTexts[27], "(0,0) - (0,0)");
  EXPECT_EQ(KnownTexts[41], "\\Profiles\\");
  EXPECT_EQ(KnownTexts[42], "\\system32\\");  // both spellings are present
  EXPECT_EQ(KnownTexts[43], "\\System32\\");
  for (int i = 45; i < 49; ++i) EXPECT_EQ(KnownTexts[i], "XXXXXXX") << i;
  for (int i = 0; i < 49; ++i) EXPECT_FALSE(KnownTexts[i].empty()) << i;
  // Within a family the longer wording comes first, so it is encoded whole: no entry of
  // the dictionary holds an earlier one.
  for (int i = 0; i < 19; ++i)
    for (int j = i + 1; j < 19; ++j)
      EXPECT_EQ(KnownTexts[j].find(KnownTexts[i]), std::string::npos) << i << " " << j;
  EXPECT_EQ(KnownTexts[-1], "");
  EXPECT_EQ(KnownTexts[49], "");
}

TEST(ReplaceAll, LeftToRightWithoutOverlapOrRescan) {
  struct Case {
    const char* source;
    const char* search;
    const char* replacement;
    const char* result;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"axbxc", "x", "", "abc"},
      {"abc", "abc", "", ""},
      {"xx", "x", "xx", "xxxx"},     // a replacement is never searched again
      {"abc", "d", "e", "abc"},
      {"", "a", "b", ""},
      {"abc", "", "z", "abc"},       // an empty search text matches nothing
      {"ab", "abc", "z", "ab"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAll(c.source, c.search, c.replacement), c.result)
        << c.source << " / " << c.search;
}

TEST(ReplaceAll, NeverMatchesOnASecondByte) {
  // 0x95 0x5C is one character whose second byte is a backslash; 0x83 0x41 one whose
  // second byte is 'A'.
  EXPECT_EQ(ReplaceAll("\x95\\\\", "\\", "/"), "\x95\\/");
  EXPECT_EQ(ReplaceAll("\x83" "AA", "A", "b"), "\x83" "Ab");
  EXPECT_EQ(ReplaceAll("\x83\x41\x83\x41", "\x41\x83", "z"), "\x83\x41\x83\x41");
  EXPECT_EQ(ReplaceAll("x\x83\x41", "\x83\x41", "y"), "xy");
}

TEST(EscapeCodec, EncodesLongestWordingsFirstAndDecodesBack) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"Microsoft Corp. Windows(R)", "&01# &0D#"},
      {"Microsoft(R) Windows NT(TM) Operating System", "&02# &07#"},
      {"Windows 2000", "&0E# 2000"},
      {"Microsoft Corporation", "&00#"},
      {"Copyright (C) 1981-1996 Microsoft Corp.", "&10# 1981-1996 &01#"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeKnownTexts(c.text), c.encoded) << c.text;
    EXPECT_EQ(DecodeKnownTexts(c.encoded), c.text) << c.encoded;
  }
}

TEST(EscapeCodec, DecodesEveryCodeInRangeAndNothingElse) {
  EXPECT_EQ(DecodeKnownTexts("&0E#&0E#"), "WindowsWindows");
  EXPECT_EQ(DecodeKnownTexts("&10#|&11#|&12#"), "Copyright (C)|Copyright(C)|Copyright");
  for (int i = 0; i < 19; ++i) {
    char code[8];
    snprintf(code, sizeof code, "&%02X#", static_cast<unsigned>(i));
    EXPECT_EQ(DecodeKnownTexts(code), KnownTexts[i]) << code;
  }
  // Outside the range, lower-case digits, or not quite a code: left as they are.
  for (const char* text : {"&13#", "&0a#", "&0A", "&#0A#", "0A#", "&FF#"})
    EXPECT_EQ(DecodeKnownTexts(text), text);
  // Entries beyond the dictionary are never encoded.
  EXPECT_EQ(EncodeKnownTexts("KERNEL32.dll RUNNING"), "KERNEL32.dll RUNNING");
}

}  // namespace
