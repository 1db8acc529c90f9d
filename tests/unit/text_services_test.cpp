// Cutting texts to a width, name-value lines, the case-blind lookup, string-table texts
// and the copy of item trees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/info_item.h"
#include "tests/support/debug_capture.h"
#include "tests/support/text_tree_fixtures.h"
#include "display/display.h"
#include "items/labels.h"
#include "textcodec/line_wrap.h"
#include "textcodec/text_services.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SplitByWidth, PiecesOfWidthLessOneWithoutDividingACharacter) {
  struct Case {
    std::string text;
    int width;
    Lines pieces;
  };
  const Case cases[] = {
      {"abcdefghij", 4, {"abc", "def", "ghi", "j"}},
      {"abc", 4, {"abc"}},
      // Bytes 3 and 4 are one character: it begins the second piece.
      {"ab\x82\xa0" "cd", 4, {"ab", "\x82\xa0" "c", "d"}},
      {"\x82\xa0\x82\xa1", 3, {"\x82\xa0", "\x82\xa1"}},
      {"ab\x82", 3, {"ab", "\x82"}},  // a lead byte at the end is a byte of its own
      {"", 4, {}},
      // Too narrow for a character: each character gets a piece of its own.
      {"abc", 1, {"a", "b", "c"}},
      {"\x82\xa0" "a", 2, {"\x82\xa0", "a"}},
      {"ab", -5, {"a", "b"}},
  };
  for (const Case& c : cases) {
    Lines list = {"old"};
    EXPECT_EQ(SplitByWidth(list, c.text, c.width), static_cast<int>(c.pieces.size()));
    EXPECT_EQ(list, c.pieces) << c.text << " width " << c.width;
  }
}

TEST(FormatNameValueLines, LaysOutNameAndValueParts) {
  const std::string name30 = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    const char* what;
    std::string name;
    std::string value;
    int width;
    int escapes;
    Lines lines;
  };
  const Case cases[] = {
      {"room 5", "Size", "abcdefghij", 12, 0, {"Size: abcde", "    : fghij"}},
      {"no name", "", "abcdefghij", 12, 0, {"abcdefghi", "j"}},
      {"no value", "Size", "", 12, 0, {"Size"}},
      {"neither", "", "", 12, 0, {""}},
      {"long name", name30, "v", 20, 0, {"abcdefghijklmnopqrs", "tuvwxyz0123: v"}},
      {"escaped line break", "", "xy\\nzw", 40, 1, {"xy ", " zw"}},
      {"escaped break, named", "N", "xy\\nzw", 40, 1, {"N: xy ", " :  zw"}},
      {"doubled backslash", "", "a\\\\nb", 40, 1, {"a\\nb"}},
      {"escapes off", "", "a\\nb\\\\c", 40, 0, {"a\\nb\\\\c"}},
      {"CR LF, escapes off", "", "a\r\nb", 40, 0, {"a\\nb"}},
      {"CR LF, escapes on", "", "a\r\nb", 40, 1, {"a ", " b"}},
      // The blank of a break may stand one byte beyond the room.
      {"break on a full piece", "", "ab\\ncd", 5, 1, {"ab ", " c", "d"}},
      {"double-byte not divided", "", "ab\x82\xa0", 6, 0, {"ab", "\x82\xa0"}},
      // A backslash that is a second byte, or before a lead byte, is no escape.
      {"second byte", "", "\x95\\n", 40, 1, {"\x95\\n"}},
      {"before a lead byte", "", "\\\x82\xa0", 40, 1, {"\\\x82\xa0"}},
      {"trailing backslash", "", "a\\", 40, 1, {"a\\"}},
      // No room for a character: each character gets a part of its own.
      {"no room", "abcdefgh", "xy", 10, 0, {"abcdefgh: x", "        : y"}},
  };
  for (const Case& c : cases) {
    Lines list = {"kept"};
    FormatNameValueLines(list, c.value, c.name, c.width, c.escapes);
    Lines expected = {"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(list, expected) << c.what;
  }
}

TEST(FormatNameValueLines, PadStopsAtSixtyBlanks) {
  const std::string name(70, 'n');
  Lines list;
  FormatNameValueLines(list, "abcdefghij", name, 80, 0);
  // Room is 80 - 60 - 3 = 17: the whole value fits the first part.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], name + ": abcdefghij");
  list.clear();
  FormatNameValueLines(list, std::string(20, 'v'), name, 80, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], std::string(60, ' ') + ": vvv");
}

TEST(ContainsNoCase, ComparesUpperCasedCharacters) {
  const Lines list = {"x", "C:\\WINDOWS", "\x82\x60\x82\x61", "\x83\x41", "\x81\xe0", ""};
  struct Case {
    std::string text;
    int found;
  };
  const Case cases[] = {
      {"c:\\windows", 1},
      {"C:\\Windows", 1},
      {"\x82\x81\x82\x82", 1},  // full-width small a, b against the capitals
      {"\x82\x60\x82\x82", 1},
      {"\x83\x61", 0},          // a katakana whose second byte is 'a' stays itself
      {"\x87\x90", 1},          // the NEC copy of the approximately-equal sign
      {"", 1},
      {"c:\\windows\\", 0},
      {"y", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsNoCase(c.text, list), c.found) << c.text;
  EXPECT_EQ(ContainsNoCase("a", {}), 0);
  EXPECT_EQ(ContainsNoCase("\x83\xbf", {"\x83\x9f"}), 1);  // Greek alpha
  EXPECT_EQ(ContainsNoCase("\xb1", {"\xb1"}), 1);          // half-width katakana
  EXPECT_EQ(ContainsNoCase("a\x82", {"A\x82"}), 1);        // a lead byte at the end
}

TEST(LoadStringTableText, AnswersTheLabelTextOrEmpty) {
  EXPECT_EQ(LoadStringTableText(2111), "\x8b\x40\x8e\xed\x8f\xee\x95\xf1");
  EXPECT_EQ(LoadStringTableText(2424), "");
  EXPECT_EQ(LoadStringTableText(2417), "\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
  EXPECT_EQ(LoadStringTableText(0xFFFFFFFFu), "");
}

TEST(CopyItemTree, DropsNamelessSingleChildWrappers) {
  CInfoItem wrapper;
  CInfoItem* a = wrapper.AddChild("A", "1");
  a->set_attributes(0x2008);
  a->AddChild("B", "2");
  ItemPtr copy(CopyItemTree(&wrapper));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "A");
  EXPECT_EQ(copy->value(), "1");
  EXPECT_EQ(copy->attributes(), 0x2008u);
  ASSERT_EQ(copy->child_count(), 1u);
  EXPECT_EQ(copy->first_child()->name(), "B");
  EXPECT_NE(copy->first_child(), a->first_child());

  // With two children, or with a name or a value, the node is copied itself.
  CInfoItem two;
  two.AddChild("A", "");
  two.AddChild("B", "");
  ItemPtr twoCopy(two.CopyItemTree());
  EXPECT_EQ(twoCopy->name(), "");
  EXPECT_EQ(twoCopy->child_count(), 2u);
  CInfoItem valued;
  valued.SetValue("v");
  valued.AddChild("A", "");
  ItemPtr valuedCopy(CopyItemTree(&valued));
  EXPECT_EQ(valuedCopy->value(), "v");
  EXPECT_EQ(valuedCopy->child_count(), 1u);

  // A chain of wrappers collapses to its first other node, inner wrappers too; a wrapper
  // whose only child is a leaf becomes that leaf.
  CInfoItem outer;
  CInfoItem* inner = outer.AddChild("", "");
  CInfoItem* g = inner->AddChild("G", "");
  g->AddChild("", "")->AddChild("", "")->AddChild("L", "x");
  g->AddChild("M", "");
  ItemPtr chain(CopyItemTree(&outer));
  EXPECT_EQ(chain->name(), "G");
  ASSERT_EQ(chain->child_count(), 2u);
  EXPECT_EQ(chain->first_child()->name(), "L");
  EXPECT_EQ(chain->first_child()->value(), "x");
  EXPECT_EQ(chain->first_child()->child_count(), 0u);

  // A bare item without children is copied as it is.
  CInfoItem empty;
  ItemPtr emptyCopy(CopyItemTree(&empty));
  EXPECT_EQ(emptyCopy->child_count(), 0u);
  EXPECT_EQ(CopyItemTree(nullptr), nullptr);
}

TEST(CopyItemTree, CutsTextsTo1023Bytes) {
  CInfoItem item;
  item.SetNameValue(std::string(1023, 'n'), std::string(5000, 'v'));
  ItemPtr copy(CopyItemTree(&item));
  EXPECT_EQ(copy->name(), std::string(1023, 'n'));
  EXPECT_EQ(copy->value(), std::string(1023, 'v'));
  item.SetName(std::string(1024, 'n'));
  copy.reset(CopyItemTree(&item));
  EXPECT_EQ(copy->name().size(), 1023u);
  // A double-byte character across the cut is left out whole, never split: 1022 bytes
  // then 表 (95 5C) would leave its lead byte alone at byte 1023.
  item.SetNameValue(std::string(1022, 'n') + "\x95\x5C", std::string(1021, 'v') + "\x95\x5C!");
  copy.reset(CopyItemTree(&item));
  EXPECT_EQ(copy->name(), std::string(1022, 'n'));
  EXPECT_EQ(copy->value(), std::string(1021, 'v') + "\x95\x5C");
  // Trail bytes with the value of a lead byte are told from the start of the text.
  std::string pairs;
  for (int i = 0; i < 600; ++i) pairs += "\x81\x81";  // ＝ (81 81) 600 times
  item.SetNameValue(pairs, "x");
  copy.reset(CopyItemTree(&item));
  EXPECT_EQ(copy->name(), pairs.substr(0, 1022));
}

TEST(CopyItemTree, SameAsTheRecursiveDefinitionOnVariedTrees) {
  DebugCapture trace;  // destroying the trees writes their clearing trace
  for (unsigned seed = 1; seed <= 300; ++seed) {
    ItemPtr tree(RandomTree(seed));
    ItemPtr expected(ReferenceCopy(tree.get()));
    ItemPtr actual(CopyItemTree(tree.get()));
    ASSERT_TRUE(SameTree(*actual, *expected)) << "seed " << seed;
  }
}

TEST(CopyItemTree, MillionLevelChainWithWrappers) {
  // Levels alternate between an item named x and a nameless wrapper.
  const int depth = 1000000;
  ItemPtr root(new CInfoItem());
  root->SetName("x");
  CInfoItem* p = root.get();
  for (int i = 1; i < depth; ++i) p = i % 2 ? p->AddChild("", "") : p->AddChild("x", "");
  p->AddChild("end", "");
  ItemPtr copy(CopyItemTree(root.get()));
  int levels = 0;
  const CInfoItem* q = copy.get();
  while (q->child_count() == 1 && q->name() == "x") {
    ++levels;
    q = q->first_child();
  }
  EXPECT_EQ(levels, depth / 2);
  EXPECT_EQ(q->name(), "end");
  EXPECT_EQ(q->child_count(), 0u);
  DestroyChain(copy.release());
  DestroyChain(root.release());
}

}  // namespace
