// Display texts of items (label codes, escape codes) and the plain-text report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/info_item.h"
#include "tests/support/debug_capture.h"
#include "tests/support/text_tree_fixtures.h"

namespace {

using Lines = std::vector<std::string>;

// A mark tells the kind of item: the first is for an item with children at depth 0, the second for
// one with children at a greater depth, the last two for a childless item with and without a
// value. Each is one double-byte character, so two bytes.
const std::string kTopGroup = "\x81\xa1";  // the marks, code page 932
const std::string kGroup = "\x81\xa0";
const std::string kValue = "\x81\x9b";
const std::string kNoValue = "\x81\x45";

std::string Blanks(size_t n) { return std::string(n, ' '); }

// A fresh item for each call keeps the cases independent. The pair holds the shown name first and
// the shown value second.
std::pair<std::string, std::string> Shown(const std::string& name, const std::string& value) {
  CInfoItem item;
  item.SetNameValue(name, value);
  std::pair<std::string, std::string> texts;
  item.GetDisplayTexts(texts.first, texts.second);
  return texts;
}

TEST(DisplayTexts, LabelCodesAndEscapeCodes) {
  // Shift-JIS bytes taken from iconv (CP932).
  EXPECT_EQ(Shown("&#24&", "").first, "\x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93");
  EXPECT_EQ(Shown("&#26&", "").first,
            "\x83\x41\x83\x4e\x83\x56\x83\x87\x83\x93\x81\x46print");  // double-byte colon
  EXPECT_EQ(Shown("&#15&", "").first, "Load Address");
  EXPECT_EQ(Shown("&#01&", "").first, "\x8a\xd6\x98\x41\x82\xc3\x82\xaf\x82\xe7\x82\xea\x82\xbd File Type");
  EXPECT_EQ(Shown("&#32&", "").first, "WIN32_OWN_PROCESS");
  // The value of an item with a label code is still decoded.
  EXPECT_EQ(Shown("&#27&", "&10# 1981-1996 &01#"),
            std::make_pair(std::string("Copyright"), std::string("Copyright (C) 1981-1996 Microsoft Corp.")));
  // Anything else, even one character off, is shown decoded and otherwise unchanged.
  for (const char* name : {"&#00&", "&#33&", "&#4&", "&#24& ", "&#2A&", "#24&", "&#24#"})
    EXPECT_EQ(Shown(name, "").first, name);
  // A label code counts only when it is the whole name. Here the escape code before it is decoded
  // and the label code stays as text.
  EXPECT_EQ(Shown("&0E# &#24&", "&0E#"),
            std::make_pair(std::string("Windows &#24&"), std::string("Windows")));
}

TEST(RenderLines, RootWithOneLeaf) {
  CInfoItem root;
  root.SetName("R");
  root.AddChild("A", "1");
  // The line already present must survive, since rendering appends to the vector. That is why the
  // next check has to clear it first.
  Lines lines = {"before"};
  root.RenderLines(lines, 80, 0);
  EXPECT_EQ(lines, (Lines{"before", Blanks(6) + kTopGroup + " R", Blanks(10) + kValue + " A",
                          Blanks(14) + ": 1"}));

  CInfoItem bare;
  bare.SetName("R");
  // An item with children shows no value line, even when it has a value.
  bare.SetValue("not shown");
  bare.AddChild("A", "");
  lines.clear();
  bare.RenderLines(lines, 80, 0);
  EXPECT_EQ(lines, (Lines{Blanks(6) + kTopGroup + " R", Blanks(10) + kNoValue + " A"}));
}

TEST(RenderLines, MarksAndIndentationByDepth) {
  CInfoItem g;
  g.SetName("G");
  g.AddChild("H", "")->AddChild("I", "i");
  g.AddChild("L", "v");
  Lines lines;
  g.RenderLines(lines, 80, 2);
  EXPECT_EQ(lines, (Lines{Blanks(10) + kGroup + " G", Blanks(12) + kGroup + " H",
                          Blanks(16) + kValue + " I", Blanks(20) + ": i",
                          Blanks(14) + kValue + " L", Blanks(18) + ": v"}));
}

TEST(RenderLines, ValuesAreDecodedAndWrapped) {
  CInfoItem root;
  root.SetName("&#24&");
  // Decoding comes before wrapping: the 18 decoded bytes are cut into 7, 7 and 4, and the blank at
  // the cut opens the second line.
  root.AddChild("&0E#", "&0E# abcdefghij");
  // The backslash and the n are two ordinary characters here and do not break the line.
  root.AddChild("raw", "a\\nb");
  Lines lines;
  root.RenderLines(lines, 24, 0);
  // The value's name is 14 blanks: room 24 - 14 - 3 = 7 bytes a line.
  EXPECT_EQ(lines, (Lines{Blanks(6) + kTopGroup + " \x83\x6f\x81\x5b\x83\x57\x83\x87\x83\x93",
                          Blanks(10) + kValue + " Windows", Blanks(14) + ": Windows",
                          Blanks(14) + ":  abcdef", Blanks(14) + ": ghij",
                          Blanks(10) + kValue + " raw", Blanks(14) + ": a\\nb"}));
}

TEST(RenderLines, IndentationStopsGrowingAtSixtyBlanks) {
  CInfoItem root;
  root.SetName("x");
  CInfoItem* p = &root;
  for (int i = 1; i <= 30; ++i) p = p->AddChild("x", "");
  Lines lines;
  root.RenderLines(lines, 200, 0);
  ASSERT_EQ(lines.size(), 31u);
  // No item but the last is a leaf and none has a value, so the line index equals the depth: 6 + 2
  // * 26 = 58, and depth 27 reaches the limit of 60.
  EXPECT_EQ(lines[26], Blanks(58) + kGroup + " x");
  EXPECT_EQ(lines[27], Blanks(60) + kGroup + " x");
  EXPECT_EQ(lines[29], Blanks(60) + kGroup + " x");
  // The leaf's two extra blanks are added after the limit, hence 62.
  EXPECT_EQ(lines[30], Blanks(62) + kNoValue + " x");
}

TEST(RenderLines, SameAsTheRecursiveDefinitionOnVariedTrees) {
  DebugCapture trace;  // destroying the trees writes their clearing trace
  for (unsigned seed = 1; seed <= 300; ++seed) {
    ItemPtr tree(RandomTree(seed));
    for (int width : {20, 80}) {
      // Both vectors start with the same line, so appending is compared too.
      Lines expected = {"x"}, actual = {"x"};
      ReferenceRender(*tree, expected, width, 0);
      tree->RenderLines(actual, width, 0);
      ASSERT_EQ(actual, expected) << "seed " << seed << " width " << width;
    }
  }
}

// At this depth, one stack frame per level could exhaust the stack.
TEST(RenderLines, MillionLevelChain) {
  const int depth = 1000000;
  ItemPtr root(new CInfoItem());
  root->SetName("x");
  CInfoItem* p = root.get();
  for (int i = 1; i < depth; ++i) p = p->AddChild("x", "");
  p->SetValue("end");
  Lines lines;
  root->RenderLines(lines, 100, 0);
  // One line per item, plus the value line of the deepest one.
  ASSERT_EQ(lines.size(), static_cast<size_t>(depth) + 1);
  EXPECT_EQ(lines[0], Blanks(6) + kTopGroup + " x");
  EXPECT_EQ(lines[1], Blanks(8) + kGroup + " x");
  EXPECT_EQ(lines[depth - 2], Blanks(60) + kGroup + " x");
  EXPECT_EQ(lines[depth - 1], Blanks(62) + kValue + " x");
  EXPECT_EQ(lines[depth], Blanks(66) + ": end");
  // Ownership is given up first, so the smart pointer does not delete the chain as well.
  DestroyChain(root.release());
}

}  // namespace
