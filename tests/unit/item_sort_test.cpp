// Reordering children: the sorts against the insertion procedure they replace, run as it
// is described on random children, and the order of texts on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "items/info_item.h"
#include "items/text_order.h"
#include "tav/platform.h"
#include "tests/support/hex_text.h"
#include "tests/support/item_rows.h"

namespace {

// The reference order, written out from its description: characters of one or two bytes,
// the first different character decides, the text that ends first sorts first.
int ReferenceCompare(const std::string& a, const std::string& b) {
  auto next = [](const std::string& t, size_t& i) -> unsigned {
    if (i >= t.size()) return 0;
    unsigned c = static_cast<unsigned char>(t[i++]);
    if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
      if (i >= t.size()) return 0;  // a lead byte before the terminating NUL
      c = c * 256 + static_cast<unsigned char>(t[i++]);
    }
    return c;
  };
  size_t i = 0, j = 0;
  for (;;) {
    unsigned x = next(a, i), y = next(b, j);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

enum class Sort { name, nameDescending, attribute };

// The insertion into a rebuilt list, on a list of the test's own: every child is moved
// to a temporary list, then each is inserted before the first child it belongs before, or
// appended. Answers the values of the children in the order made.
std::vector<std::string> ReferenceSort(const CInfoItem& p, Sort sort, int caseSensitive) {
  std::vector<const CInfoItem*> temporary(p.children().begin(), p.children().end());
  auto key = [&](const CInfoItem* item) {
    return caseSensitive ? std::string(item->name()) : UpperCaseItemText(item->name());
  };
  std::list<const CInfoItem*> rebuilt;
  for (const CInfoItem* x : temporary) {
    auto at = rebuilt.begin();
    for (; at != rebuilt.end(); ++at) {
      const CInfoItem* k = *at;
      bool before = false;
      switch (sort) {
        case Sort::name: before = ReferenceCompare(key(x), key(k)) < 0; break;
        case Sort::nameDescending: before = ReferenceCompare(key(x), key(k)) > 0; break;
        case Sort::attribute: before = (x->attributes() >> 24) < (k->attributes() >> 24); break;
      }
      if (before) break;
    }
    rebuilt.insert(at, x);
  }
  std::vector<std::string> values;
  for (const CInfoItem* item : rebuilt) values.emplace_back(item->value());
  return values;
}

// The children's values, which tell the items apart.
std::vector<std::string> Values(const CInfoItem& item) {
  std::vector<std::string> values;
  for (const CInfoItem* child : item.children()) values.emplace_back(child->value());
  return values;
}

CInfoItem* WithChildren(const std::vector<std::string>& names) {
  CInfoItem* item = new CInfoItem();
  for (size_t i = 0; i < names.size(); ++i) item->AddChild(names[i], std::to_string(i));
  return item;
}

// Pieces of names: letters of both cases, full-width letters of both cases (82 81, 82 60),
// a katakana (83 41), a half-width katakana (B1), a Cyrillic small letter whose capital has
// another trail byte (84 71 -> 84 41), a digit, a blank and a lone lead byte.
const char* const kPieces[] = {"a", "A", "b", "B", "\x82\x81", "\x82\x60", "\x83\x41",
                               "\xB1", "\x84\x71", "1", " ", "\x82"};

TEST(ItemSort, EverySortGivesTheOrderOfTheInsertionProcedure) {
  std::mt19937 random(16);
  const Sort sorts[] = {Sort::name, Sort::nameDescending, Sort::attribute};
  for (int round = 0; round < 200; ++round) {
    const size_t count = random() % 40;
    std::vector<std::string> names(count);
    std::vector<uint32_t> attributes(count);
    for (size_t i = 0; i < count; ++i) {
      const size_t length = random() % 4;
      for (size_t k = 0; k < length; ++k) names[i] += kPieces[random() % std::size(kPieces)];
      attributes[i] = (random() % 4) << 24 | (random() & 0xFFFFFF);
    }
    for (Sort sort : sorts) {
      for (int caseSensitive : {0, 1}) {
        ItemPtr actual(WithChildren(names));
        size_t i = 0;
        for (CInfoItem* child : actual->children()) child->set_attributes(attributes[i++]);
        const std::vector<std::string> expected = ReferenceSort(*actual, sort, caseSensitive);
        switch (sort) {
          case Sort::name: actual->SortByName(caseSensitive); break;
          case Sort::nameDescending: actual->SortByNameDescending(caseSensitive); break;
          case Sort::attribute: actual->SortByAttribute(); break;
        }
        ASSERT_EQ(Values(*actual), expected)
            << "round " << round << " sort " << static_cast<int>(sort) << " case "
            << caseSensitive;
      }
    }
  }
}

TEST(ItemSort, CasesOfTheNameSorts) {
  const std::string dbcs = "\x83\x41";  // a katakana
  struct Case {
    std::vector<std::string> names;
    bool descending;
    int caseSensitive;
    std::vector<std::string> values;  // the former positions, in the new order
  } cases[] = {
      {{"a", "B"}, false, 1, {"1", "0"}},                  // capitals first
      {{dbcs, "a", "z"}, false, 1, {"1", "2", "0"}},       // double-byte after single-byte
      {{"\xDF", dbcs}, false, 1, {"0", "1"}},              // even after DF
      {{"b", "A", "a"}, false, 0, {"1", "2", "0"}},        // A and a keep their order
      {{"a", "B", "A"}, true, 0, {"1", "0", "2"}},         // B, then a and A in order
      {{"ab", "a", ""}, false, 1, {"2", "1", "0"}},        // the shorter text first
      {{"a\x82", "a", "a\x01"}, false, 1, {"0", "1", "2"}},  // a lone lead byte ends the text
      {{"\x82\x81", "\x82\x60"}, false, 0, {"0", "1"}},    // full-width a and A are equal
      {{"\x82\x81", "\x82\x60"}, false, 1, {"1", "0"}},
  };
  for (const Case& c : cases) {
    CInfoItem* item = WithChildren(c.names);
    if (c.descending)
      item->SortByNameDescending(c.caseSensitive);
    else
      item->SortByName(c.caseSensitive);
    EXPECT_EQ(Values(*item), c.values) << Hex(c.names[0]);
    DestroyItem(item);
  }
}

TEST(ItemSort, AttributeSortAndReversal) {
  CInfoItem* item = WithChildren({"w", "x", "y", "z"});
  const uint32_t keys[] = {0x030000FF, 0x01000000, 0x03FFFF00, 0x00000042};
  size_t i = 0;
  for (CInfoItem* child : item->children()) child->set_attributes(keys[i++]);
  item->SortByAttribute();
  EXPECT_EQ(ChildNames(*item), (std::vector<std::string>{"z", "x", "w", "y"}));
  item->ReverseChildren();
  EXPECT_EQ(ChildNames(*item), (std::vector<std::string>{"y", "w", "x", "z"}));
  item->ReverseChildren();
  EXPECT_EQ(ChildNames(*item), (std::vector<std::string>{"z", "x", "w", "y"}));
  DestroyItem(item);
}

TEST(ItemSort, FewChildrenAndGrandchildrenStayAsTheyWere) {
  CInfoItem empty;
  empty.SortByName(1);
  empty.SortByNameDescending(0);
  empty.SortByAttribute();
  empty.ReverseChildren();
  EXPECT_EQ(empty.child_count(), 0u);

  CInfoItem one;
  CInfoItem* only = one.AddChild("b", "v");
  for (int op = 0; op < 4; ++op) {
    if (op == 0) one.SortByName(0);
    if (op == 1) one.SortByNameDescending(1);
    if (op == 2) one.SortByAttribute();
    if (op == 3) one.ReverseChildren();
    ASSERT_EQ(one.child_count(), 1u);
    EXPECT_EQ(one.first_child(), only);
  }

  CInfoItem parent;
  CInfoItem* second = parent.AddChild("z", "");
  second->AddChild("c", "");
  second->AddChild("a", "");
  parent.AddChild("y", "");
  parent.SortByName(1);
  EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(ChildNames(*second), (std::vector<std::string>{"c", "a"}));
}

TEST(ItemTextOrder, CompareAndUpperCase) {
  struct {
    std::string a, b;
    int sign;
  } order[] = {
      {"", "", 0},           {"", "a", -1},          {"B", "a", -1},
      {"a", "\x81\x40", -1}, {"\xDF", "\x81\x40", -1}, {"\x81\x40", "\x81\x41", -1},
      {"a\x82", "a", 0},     {"a\x82", "a\x01", -1},  {std::string("a\0z", 3), "a", 0},
  };
  for (const auto& c : order) {
    const int got = CompareItemText(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << Hex(c.a) << " " << Hex(c.b);
    const int back = CompareItemText(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << Hex(c.a) << " " << Hex(c.b);
  }
  struct {
    std::string text, upper;
  } upper[] = {
      {"az09", "AZ09"},
      {"\x82\x81\x82\x9A", "\x82\x60\x82\x79"},  // full-width a and z
      {"\x84\x71", "\x84\x41"},                  // Cyrillic be
      {"\xB1\xDF", "\xB1\xDF"},                  // half-width katakana stay
      {"\x83\x61x", "\x83\x61X"},                // a trail byte 61 is no letter a
      {"q\x82", "Q\x82"},                        // a lone lead byte stays
  };
  for (const auto& c : upper) EXPECT_EQ(Hex(UpperCaseItemText(c.text)), Hex(c.upper));
}

}  // namespace
