#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "items/archive.h"
#include "items/code_name_table.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/slot_table.h"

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
}

// The table as a host of the class library reads it in place and calls its slots.
const uintptr_t* Words(const void* object) { return static_cast<const uintptr_t*>(object); }

TEST(CodeNameTable, ReadInPlaceAndCalledThroughItsSlots) {
  // Enough entries for the array to grow several times; duplicates, an empty text, a
  // code page 932 text.
  std::vector<std::pair<int32_t, std::string>> added = {
      {1, "A"}, {1, "B"}, {0, ""}, {-7, "\x95\x73\x96\xBE"}, {INT32_MIN, "min"}};
  for (int i = 0; i < 30; ++i) added.emplace_back(i * 3, std::string(static_cast<size_t>(i), 'x'));
  auto* table = new CCodeNameTable();
  for (const auto& e : added) table->Add(e.first, e.second);

  // The table: its table pointer, then the array: table pointer, block, count, room, step.
  const uintptr_t* words = Words(table);
  const void* array = words + 1;
  const size_t n = added.size();
  EXPECT_EQ(words[3], n);
  EXPECT_GE(words[4], n);
  EXPECT_EQ(words[5], 0u) << "the array chooses its growth";
  const void* const* block = reinterpret_cast<const void* const*>(words[2]);
  for (size_t i = 0; i < n; ++i) {
    // An entry: table pointer, code (32 bits, then padding up to a pointer), counted text.
    const void* entry = block[i];
    ASSERT_EQ(entry, table->GetAt(static_cast<int32_t>(i)));
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(Words(entry)[1])), added[i].first);
    const char* chars = reinterpret_cast<const char*>(Words(entry)[2]);
    const auto* header = reinterpret_cast<const CCountedTextHeader*>(chars) - 1;
    EXPECT_EQ(header->refs, added[i].second.empty() ? -1 : 1) << i;
    ASSERT_EQ(header->length, static_cast<intptr_t>(added[i].second.size())) << i;
    EXPECT_EQ(std::string(chars, added[i].second.size()), added[i].second);
    EXPECT_EQ(chars[header->length], 0);
  }

  // Slot 0 of the table, its array and an entry: the root class's record.
  const void* entry = block[0];
  ASSERT_TRUE(slot_table::InRootClassOrder(table, array));
  ASSERT_TRUE(slot_table::InRootClassOrder(table, entry));
  ItemPtr item(new CInfoItem());
  ASSERT_TRUE(slot_table::InRootClassOrder(table, item.get())) << "the item's root class";
  for (const void* object : {static_cast<const void*>(table), array, entry})
    EXPECT_EQ(slot_table::ClassQuery(object), &CObject::classCObject);
  // Slot 2 stores nothing.
  CMemorySink sink;
  {
    CArchive ar(sink, CArchive::store);
    slot_table::Store(table, ar);
    slot_table::Store(block[1], ar);
  }
  EXPECT_TRUE(sink.bytes().empty());
  // Slot 1 with the flag 1 destroys the entries and frees the table (the sanitizer build
  // sees a leak otherwise); without bit 0 the caller's storage stays the caller's.
  EXPECT_EQ(slot_table::Destroy(table, 1), table);
  alignas(CCodeNameTable) unsigned char storage[sizeof(CCodeNameTable)];
  auto* placed = new (storage) CCodeNameTable();
  placed->Add(5, "five");
  EXPECT_EQ(slot_table::Destroy(placed, 0), placed);
}

}  // namespace
