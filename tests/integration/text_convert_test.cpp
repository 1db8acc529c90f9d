// The hosts' conversions between UTF-8 and the ANSI code page (932).
#include <gtest/gtest.h>

#include <string>

#include "host/lib/text_convert.h"

namespace {

TEST(TextConvert, Utf8AndAnsiBothWays) {
  const std::string utf8 = "\xe6\xa9\x9f\xe7\xa8\xae\xe6\x83\x85\xe5\xa0\xb1 A1";  // machine information
  const std::string ansi = "\x8b\x40\x8e\xed\x8f\xee\x95\xf1 A1";
  EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
  EXPECT_EQ(AnsiToUtf8(ansi), utf8);
  EXPECT_EQ(Utf8ToAnsi(""), "");
  EXPECT_EQ(AnsiToUtf8(""), "");
  // Half-width katakana, and the full-width tilde that code page 932 holds as 0x8160.
  EXPECT_EQ(AnsiToUtf8("\xb1\x81\x60"), "\xef\xbd\xb1\xef\xbd\x9e");
  EXPECT_EQ(Utf8ToAnsi("\xef\xbd\xb1\xef\xbd\x9e"), "\xb1\x81\x60");
}

TEST(TextConvert, WhatTheCodePageLacks) {
  // The euro sign and a character beyond the BMP have no code: '?' for each UTF-16 unit;
  // a-acute has a best-fit code, the plain a.
  EXPECT_EQ(Utf8ToAnsi("\xe2\x82\xac|\xf0\x9f\x98\x80|\xc3\xa1"), "?|??|a");
  // Invalid UTF-8 becomes U+FFFD, which has no code either.
  EXPECT_EQ(Utf8ToAnsi("a\xff" "b"), "a?b");
  // A lead byte without its trail byte becomes U+30FB, the middle dot.
  EXPECT_EQ(AnsiToUtf8("a\x82"), "a\xe3\x83\xbb");
}

}  // namespace
