// Reading WMI answer trees: lookups by kind and position, text cleaning, list elements,
// numbers, pruning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collectors/wmi_answer.h"
#include "items/info_item.h"
#include "tests/support/counted_item.h"
#include "tests/support/debug_capture.h"

namespace {

// Builds small item trees in memory and reads them back through the WMI answer functions. The
// attribute word set here gives each child its kind, and the lookups choose children by that kind
// together with a position or a name. The text getters build on such a lookup and then clean the
// value, and the number getter reads digits from cleaned text. The root of a tree owns its
// children, so the plain pointers the tests compare are good only while that root lives and the
// child has not been pruned.
CInfoItem* Add(CInfoItem* parent, const std::string& name, const std::string& value,
               uint32_t attributes) {
  CInfoItem* item = parent->AddChild(name, value);
  item->set_attributes(attributes);
  return item;
}

// An instance with property A, list property L, property B, a child of another kind
// named A, and a property whose attribute word has flag bits besides its kind.
ItemPtr Instance() {
  // Tests refer to these children by position: 0 is A, 1 is L, 2 is B, 3 is the A of the other
  // kind and 4 is C.
  ItemPtr node(new CInfoItem());
  Add(node.get(), "A", "first", kKindProperty);
  Add(node.get(), "L", "\"x\",\"y\"", kKindListProperty);
  Add(node.get(), "B", "second", kKindProperty);
  Add(node.get(), "A", "other kind", 0x0200);
  Add(node.get(), "C", "flagged", 0xAB000828);
  return node;
}

// A position counts matching children only, so properties 0, 1 and 2 are children 0, 2 and 4. A
// negative position, one past the last match, or a null parent gives null.
TEST(WmiLookup, NthChildCountsOnlyItsKind) {
  ItemPtr node = Instance();
  const auto& c = node->children();
  std::vector<CInfoItem*> kids(c.begin(), c.end());
  EXPECT_EQ(GetNthChildOfKind(node.get(), 0, kKindProperty), kids[0]);
  EXPECT_EQ(GetNthChildOfKind(node.get(), 1, kKindProperty), kids[2])
      << "property, list property, property: the second property is the third child";
  EXPECT_EQ(GetNthProperty(node.get(), 2), kids[4]) << "kind is the masked attribute word";
  EXPECT_EQ(GetNthProperty(node.get(), 3), nullptr);
  EXPECT_EQ(GetNthListProperty(node.get(), 0), kids[1]);
  EXPECT_EQ(GetNthListProperty(node.get(), 1), nullptr);
  EXPECT_EQ(GetNthChildOfKind(node.get(), 0, 0x0200), kids[3]);
  EXPECT_EQ(GetNthInstance(node.get(), 0), nullptr);
  EXPECT_EQ(GetNthProperty(node.get(), -1), nullptr);
  EXPECT_EQ(GetNthProperty(nullptr, 0), nullptr);

  // GetChildAt ignores the kind: position 3 is the second A, which no property lookup returns.
  EXPECT_EQ(GetChildAt(node.get(), 0), kids[0]);
  EXPECT_EQ(GetChildAt(node.get(), 3), kids[3]);
  EXPECT_EQ(GetChildAt(node.get(), 5), nullptr);
  EXPECT_EQ(GetChildAt(node.get(), -1), nullptr);
}

// Two children are named A, so the kind decides which one is found. A name that exists only under
// another kind counts as absent, and the text of an absent child is empty.
TEST(WmiLookup, FindTakesTheFirstOfItsKindByExactName) {
  ItemPtr node = Instance();
  std::vector<CInfoItem*> kids(node->children().begin(), node->children().end());
  EXPECT_EQ(FindProperty(node.get(), "A"), kids[0]);
  EXPECT_EQ(FindChildOfKind(node.get(), "A", 0x0200), kids[3]);
  EXPECT_EQ(FindProperty(node.get(), "a"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(FindProperty(node.get(), "L"), nullptr) << "L is a list property";
  EXPECT_EQ(FindListProperty(node.get(), "L"), kids[1]);
  EXPECT_EQ(FindInstance(node.get(), "A"), nullptr);
  EXPECT_EQ(FindProperty(node.get(), ""), nullptr);
  EXPECT_EQ(FindProperty(nullptr, "A"), nullptr);
  EXPECT_EQ(GetPropertyText(node.get(), "C"), "flagged");
  EXPECT_EQ(GetPropertyText(node.get(), "A"), "first");
  EXPECT_EQ(GetPropertyText(node.get(), "missing"), "");
  EXPECT_EQ(GetChildText(node.get(), "A", 0x0200), "other kind");

  CInfoItem answer;
  CInfoItem* one = Add(&answer, "one", "  instance text ", kKindInstance);
  Add(&answer, "two", "", kKindInstance);
  EXPECT_EQ(GetNthInstance(&answer, 0), one);
  EXPECT_EQ(FindInstance(&answer, "two"), GetNthInstance(&answer, 1));
  EXPECT_EQ(GetInstanceText(&answer, "one"), "instance text");
}

// The order of the two steps shows in the results. Quotes go only when they are the very first and
// last bytes, so blanks outside them keep them in place, while blanks inside are trimmed once the
// quotes are gone. A lone quote gives an empty text.
TEST(WmiLookup, ChildTextLosesOnePairOfQuotesThenOuterWhiteSpace) {
  struct Case {
    std::string value;
    std::string text;
  } cases[] = {
      {"plain", "plain"},
      {"  \t padded \r\n", "padded"},
      {"\"quoted\"", "quoted"},
      {"\"  blanks inside  \"", "blanks inside"},
      {"  \"outside blanks keep the quotes\"  ", "\"outside blanks keep the quotes\""},
      {"\"\"", ""},
      {"\"", ""},
      {"\"open only", "\"open only"},
      {"close only\"", "close only\""},
      {"\"\"twice\"\"", "\"twice\""},
      {"<null>", "<null>"},
      {"\x95\x5C\x8E\xA6 ", "\x95\x5C\x8E\xA6"},  // double-byte text, trail byte 0x5C
      {"", ""},
  };
  for (const Case& c : cases) {
    CInfoItem node;
    Add(&node, "P", c.value, kKindProperty);
    EXPECT_EQ(GetPropertyText(&node, "P"), c.text) << "value [" << c.value << "]";
  }
}

// Text before the first quote is skipped, and without a second quote the result is empty. In the
// case starting with 82, that byte swallows the first quote, so the quote after a opens the
// element and b is the answer. Results hold at most 1023 bytes: 1022 letters plus a two-byte
// character would make 1024, so the character is dropped.
TEST(WmiLookup, ListFirstIsBetweenTheFirstTwoQuotes) {
  struct Case {
    std::string value;
    std::string first;
  } cases[] = {
      {"\"a\",\"b\"", "a"},
      {"\"single\"", "single"},
      {"  \"padded\" ", "padded"},
      {"\"\",\"b\"", ""},
      {"x\"y\"z\"w\"", "y"},
      {"\"only opened", ""},
      {"no quotes", ""},
      {"", ""},
      // A lead byte takes the byte after it as its trail byte, even a quote.
      {"\x82\"a\"b\"", "b"},
      {"\"\x82\xA0\x82\xA2\"", "\x82\xA0\x82\xA2"},
      {"\"" + std::string(1500, 'e') + "\"", std::string(1023, 'e')},
      // The cut falls before a double-byte character that would not fit whole.
      {"\"" + std::string(1022, 'e') + "\x82\xA0\"", std::string(1022, 'e')},
  };
  for (const Case& c : cases) {
    CInfoItem node;
    Add(&node, "L", c.value, kKindListProperty);
    // A quoted value under the plain property kind shows that the kind, not the look of the text,
    // decides.
    Add(&node, "P", "\"as property\"", kKindProperty);
    EXPECT_EQ(GetListPropertyFirst(&node, "L"), c.first) << "value [" << c.value << "]";
    EXPECT_EQ(GetListPropertyFirst(&node, "P"), "") << "only list properties";
  }
}

// The value passes through the quote and blank cleaning first, which is why a quoted 42 with
// blanks is read. Reading stops at the first byte that is no digit, and no digits at all give 0.
// Values out of range stick at the nearest limit: 4294967295 gives INT32_MAX and does not wrap to
// -1.
TEST(WmiLookup, QueryValueReadsASignedDecimalAndSaturates) {
  struct Case {
    std::string value;
    int32_t number;
  } cases[] = {
      {"123", 123},
      {"-45", -45},
      {"+7", 7},
      {"12 34", 12},
      {"12abc", 12},
      {"abc", 0},
      {"-", 0},
      {"", 0},
      {"\" 42 \"", 42},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999", INT32_MIN},
      {std::string(1023, '0') + "5", 0},  // the text is cut to 1023 bytes first
      {"4294967295", INT32_MAX},
  };
  for (const Case& c : cases) {
    CInfoItem node;
    Add(&node, "N", c.value, kKindProperty);
    EXPECT_EQ(GetWMIQueryValueDWORD(&node, "N"), c.number) << "value [" << c.value << "]";
  }
  // An absent property also reads as 0, so the result alone cannot tell it from a stored zero.
  CInfoItem node;
  EXPECT_EQ(GetWMIQueryValueDWORD(&node, "missing"), 0);
}

TEST(WmiLookup, PruneKeepsInstancesAndDestroysTheRestWithTheirChildren) {
  // Declared before root so that it outlives the items, which hold its address until root destroys
  // them.
  int destroyed = 0;
  CInfoItem root;
  root.SetName("R");
  auto add = [&](CInfoItem* parent, const char* name, uint32_t kind) {
    CountedItem* item = new CountedItem(&destroyed);
    item->SetName(name);
    item->set_attributes(kind);
    parent->AppendChild(item);
    return item;
  };
  CInfoItem* i1 = add(&root, "i1", kKindInstance);
  add(i1, "kept property", kKindProperty);
  CInfoItem* p = add(&root, "p", kKindProperty);
  add(p, "under p", kKindProperty);
  // The extra bit 0x20 lies outside the kind, so this item still counts as an instance and must
  // survive.
  CInfoItem* i2 = add(&root, "i2", kKindInstance | 0x20);
  add(&root, "other", 0);

  // Capturing starts only now, so the text compared below comes from the pruning alone.
  DebugCapture capture;
  EXPECT_EQ(PruneToInstances(&root), 2);
  EXPECT_EQ(destroyed, 3) << "p, its child and the item of kind 0";
  std::vector<CInfoItem*> left(root.children().begin(), root.children().end());
  EXPECT_EQ(left, (std::vector<CInfoItem*>{i1, i2}));
  EXPECT_EQ(i1->child_count(), 1u) << "an instance keeps its properties";
  // The childless item named other adds nothing to the trace. The escape \x3C is '<' and ends
  // before p, which is no hex digit.
  EXPECT_EQ(capture.Text(), "p  >\x3Cp\n") << "emptying p traces its one child";
  // Pruning again removes nothing: the result is the number of instances left, not of items
  // destroyed.
  EXPECT_EQ(PruneToInstances(&root), 2);
  EXPECT_EQ(PruneToInstances(nullptr), 0);
}

}  // namespace
