// The bounded SMBIOS views: every read answers whether it lay inside what may be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/smbios_reader.h"

namespace {

using smbios::ByteView;
using smbios::StructureView;

TEST(SmbiosByteView, ReadsLittleEndianFieldsOnlyInside) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  ByteView view(bytes, sizeof bytes);
  uint8_t b = 0;
  uint16_t w = 0;
  uint32_t d = 0;
  uint64_t q = 0;
  EXPECT_TRUE(view.Byte(8, &b));
  EXPECT_EQ(b, 0x09);
  EXPECT_TRUE(view.Word(1, &w));
  EXPECT_EQ(w, 0x0302);
  EXPECT_TRUE(view.Dword(5, &d));
  EXPECT_EQ(d, 0x09080706u);
  EXPECT_TRUE(view.Qword(1, &q));
  EXPECT_EQ(q, 0x0908070605040302ull);
  // Outside: nothing read, the output untouched.
  b = 0xAA;
  EXPECT_FALSE(view.Byte(9, &b));
  EXPECT_EQ(b, 0xAA);
  EXPECT_FALSE(view.Dword(6, &d));
  EXPECT_FALSE(view.Qword(2, &q));
  EXPECT_FALSE(view.Word(SIZE_MAX, &w));
  EXPECT_FALSE(view.Inside(SIZE_MAX - 1, 4));
}

// A type 1 structure of length 8 with two strings.
const std::vector<uint8_t> kStructure = {1, 8, 0x34, 0x12, 1, 2, 0, 9, 'A', 'B', 0, 'C', 0, 0};

TEST(SmbiosStructureView, FieldsLieInTheFormattedArea) {
  StructureView s(kStructure.data(), kStructure.size());
  ASSERT_TRUE(s.HasHeader());
  EXPECT_EQ(s.type(), 1);
  EXPECT_EQ(s.length(), 8);
  uint16_t handle = 0;
  EXPECT_TRUE(s.Word(2, &handle));
  EXPECT_EQ(handle, 0x1234);
  uint8_t b = 0;
  EXPECT_TRUE(s.Byte(7, &b));
  EXPECT_FALSE(s.Byte(8, &b));  // the string set is no field
  uint32_t d = 0;
  EXPECT_FALSE(s.Dword(5, &d));
  EXPECT_TRUE(s.Has(4, 4));
  EXPECT_FALSE(s.Has(5, 4));
  EXPECT_EQ(s.TotalSize(), kStructure.size());
}

TEST(SmbiosStructureView, StringFields) {
  const struct {
    size_t available;
    size_t field;
    bool found;
    const char* text;
  } cases[] = {
      {kStructure.size(), 4, true, "AB"},
      {kStructure.size(), 5, true, "C"},
      {kStructure.size(), 6, false, ""},  // string number 0
      {kStructure.size(), 7, false, ""},  // number past the set
      {kStructure.size(), 8, false, ""},  // field outside the formatted area
      {10, 4, false, ""},                 // "AB" not ended inside what may be read
      {StructureView::kUnbounded, 5, true, "C"},
  };
  for (const auto& c : cases) {
    StructureView s(kStructure.data(), c.available);
    std::string text = "old";
    EXPECT_EQ(s.String(c.field, &text), c.found) << c.available << " " << c.field;
    EXPECT_EQ(text, c.text) << c.available << " " << c.field;
  }
}

TEST(SmbiosStructureView, TotalSizeNeedsTheWholeStructure) {
  const struct {
    std::vector<uint8_t> bytes;
    size_t size;
  } cases[] = {
      {kStructure, kStructure.size()},
      {{127, 4, 0, 0, 0, 0}, 6},                   // no strings: the two zeros alone
      {{1, 8, 0, 0, 1, 0, 0, 0, 'A', 0}, 0},       // set not closed
      {{1, 3, 0, 0, 0, 0}, 0},                     // length below the header
      {{1, 9, 0, 0, 0, 0, 0, 0}, 0},               // area runs past the end
      {{1, 4, 0}, 0},                              // header cut short
  };
  for (const auto& c : cases) {
    StructureView s(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(s.TotalSize(), c.size);
  }
}

}  // namespace
