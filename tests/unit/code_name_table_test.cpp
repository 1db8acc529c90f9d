#include <gtest/gtest.h>

#include <string>

#include "items/code_name_table.h"
#include "items/labels.h"

namespace {

TEST(CodeNameTable, TextOfACode) {
  const std::string unknown = LabelText(kLabelUnknown);
  ASSERT_EQ(unknown, "\x95\x73\x96\xBE");  // the label "unknown" in code page 932
  CCodeNameTable table;
  EXPECT_EQ(table.GetText(0), unknown);
  table.Add(1, "A");
  table.Add(1, "B");
  table.Add(-7, "minus");
  table.Add(2, "");
  EXPECT_EQ(table.GetText(1), "A");
  EXPECT_EQ(table.GetText(-7), "minus");
  EXPECT_EQ(table.GetText(2), "");  // an entry with an empty text still answers
  EXPECT_EQ(table.GetText(3), unknown);
}

TEST(CodeNameTable, TextsOfABitSet) {
  CCodeNameTable three;
  three.Add(1, "A");
  three.Add(2, "B");
  three.Add(4, "C");
  EXPECT_EQ(three.GetBitTexts(5), "A, C");

  CCodeNameTable table;
  table.Add(1, "A");
  table.Add(2, "B");
  table.Add(4, "C");
  table.Add(0, "zero");
  table.Add(3, "AB");
  const struct {
    int32_t bits;
    const char* texts;
  } cases[] = {{5, "A, C, AB"}, {4, "C"}, {0, ""}, {8, ""}, {1, "A, AB"}, {2, "B, AB"}, {3, "A, B, AB"},
               {-1, "A, B, C, AB"}};
  for (const auto& c : cases) EXPECT_EQ(table.GetBitTexts(c.bits), c.texts) << c.bits;

  CCodeNameTable blanks;
  blanks.Add(1, "");
  blanks.Add(2, "B");
  EXPECT_EQ(blanks.GetBitTexts(3), ", B");
  EXPECT_EQ(blanks.GetBitTexts(1), "");
}

TEST(CodeNameTable, EntriesByIndex) {
  CCodeNameTable table;
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.GetAt(0), nullptr);
  table.Add(10, "ten");
  table.Add(20, "twenty");
  ASSERT_EQ(table.GetCount(), 2);
  ASSERT_NE(table.GetAt(1), nullptr);
  EXPECT_EQ(table.GetAt(0)->code(), 10);
  EXPECT_EQ(table.GetAt(1)->text(), "twenty");
  EXPECT_EQ(table.GetAt(2), nullptr);
  EXPECT_EQ(table.GetAt(-1), nullptr);
  // Destroyed through the base, as a caller holding the root object class would.
  CItemObject* object = new CCodeNameTable();
  static_cast<CCodeNameTable*>(object)->Add(1, "x");
  delete object;
}

}  // namespace
