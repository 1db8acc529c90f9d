// The host side's conversions between UTF-8 and the item code page (932), which hold
// whatever the system's ANSI code page is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/lib/answer_files.h"
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "tav/platform.h"
#include "tests/support/test_files.h"

namespace {

TEST(TextConvert, Utf8AndAnsiBothWays) {
  const std::string utf8 = "\xe6\xa9\x9f\xe7\xa8\xae\xe6\x83\x85\xe5\xa0\xb1 A1";  // machine information
  const std::string ansi = "\x8b\x40\x8e\xed\x8f\xee\x95\xf1 A1";
  EXPECT_EQ(Utf8ToItemText(utf8), ansi);
  EXPECT_EQ(ItemTextToUtf8(ansi), utf8);
  EXPECT_EQ(Utf8ToItemText(""), "");
  EXPECT_EQ(ItemTextToUtf8(""), "");
  // Half-width katakana, and the full-width tilde that code page 932 holds as 0x8160.
  EXPECT_EQ(ItemTextToUtf8("\xb1\x81\x60"), "\xef\xbd\xb1\xef\xbd\x9e");
  EXPECT_EQ(Utf8ToItemText("\xef\xbd\xb1\xef\xbd\x9e"), "\xb1\x81\x60");
}

TEST(TextConvert, WhatTheCodePageLacks) {
  // The euro sign and a character beyond the BMP have no code: '?' for each UTF-16 unit;
  // a-acute has a best-fit code, the plain a.
  EXPECT_EQ(Utf8ToItemText("\xe2\x82\xac|\xf0\x9f\x98\x80|\xc3\xa1"), "?|??|a");
  // Invalid UTF-8 becomes U+FFFD, which has no code either.
  EXPECT_EQ(Utf8ToItemText("a\xff" "b"), "a?b");
  // A lead byte without its trail byte becomes U+30FB, the middle dot.
  EXPECT_EQ(ItemTextToUtf8("a\x82"), "a\xe3\x83\xbb");
}

// The suite also runs under a system code page other than 932 (TAVILON_EXPECT_ACP names it):
// an answer file's Japanese text still reaches the plug-in in the item code page.
TEST(TextConvert, AnswerTextsInTheItemCodePageWhateverTheSystemCodePage) {
  if (const char* expected = getenv("TAVILON_EXPECT_ACP")) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(expected)));
  }
  const std::string path = TempPath("acp-wmi.json");
  WriteFileBytes(path, "{\"namespaces\": {\"root\\\\cimv2\": {\"Win32_ComputerSystem\": "
                                   "[{\"Model\": \"\xe6\xa9\x9f\xe7\xa8\xae\"}]}}}");
  WmiAnswers answers;
  std::string error;
  ASSERT_TRUE(answers.LoadFile(path, &error)) << error;
  ItemPtr tree(answers.Query("", "Win32_ComputerSystem"));
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->first_child(), nullptr);
  const CInfoItem* model = tree->first_child()->FindChild("Model");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->value(), "\x8b\x40\x8e\xed");
  EXPECT_EQ(ItemTextToUtf8(model->value()), "\xe6\xa9\x9f\xe7\xa8\xae");
  tree.reset();
  RemovePath(path);
}

}  // namespace
