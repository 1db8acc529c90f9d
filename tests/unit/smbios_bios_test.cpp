// BIOS and board groups over structures served through entry 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "collectors/smbios.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/item_rows.h"
#include "tests/support/smbios_entry.h"

namespace {

// Checks what the BIOS and board collectors make of hand-built structures of type 0 and type 2. A
// fixture test first passes a structure to entry_.Set, then calls Group, which runs the collector
// against whatever is being served at that moment, and compares the resulting items. The order
// matters: a group collected before Set does not show the new structure. Several tests shorten the
// formatted area and put telling bytes right behind it, so that a read past the structure's length
// turns up as an extra item.
std::vector<std::string> Names(const CInfoItem* node) {
  std::vector<std::string> out;
  for (const CInfoItem* c : node->children()) {
    // A characteristic is a bare name. These checks do not stop the loop, so callers can compare
    // the names alone and still learn of a stray value, attribute or child.
    EXPECT_EQ(c->value(), "");
    EXPECT_EQ(c->attributes(), 0u);
    EXPECT_EQ(c->child_count(), 0u);
    out.emplace_back(c->name());
  }
  return out;
}

// The default length 0x18 puts offsets 0x00 to 0x17 in the formatted area. That covers the size
// byte at 0x09, the 64-bit characteristics at 0x0A to 0x11 and the extension bytes at 0x12 and
// 0x13. Tests pass a smaller length to cut fields off.
SmbiosStructure Bios(uint8_t length = 0x18) { return SmbiosStructure(0, length); }

class SmbiosBios : public ::testing::Test {
 protected:
  ItemPtr Group() { return ItemPtr(SMBIOSGetBIOSInformation()); }
  // The "Characteristics" node's child names.
  std::vector<std::string> Characteristics() {
    ItemPtr g = Group();
    // ASSERT_NE needs a function returning void, so the failure is recorded here and the next line
    // leaves before the null group is used.
    EXPECT_NE(g, nullptr);
    if (!g) return {};
    // The node is the group's last child, whichever string items come before it. It points into g,
    // so g has to live until Names has copied the texts.
    const CInfoItem* node = g->children().back();
    EXPECT_EQ(node->name(), "Characteristics");
    EXPECT_EQ(node->attributes(), 0u);
    return Names(node);
  }

  SmbiosEntryScope entry_;
};

// Without its structure a collector makes no group, after asking for the first one of its
// type only.
TEST(SmbiosGroups, NoStructureNoGroup) {
  struct Case {
    CInfoItem* (*collect)();
    int type;
  } cases[] = {{SMBIOSGetBIOSInformation, 0}, {SMBIOSGetMBInformation, 2}};
  for (const Case& c : cases) {
    // A new scope for each case keeps the request list down to this collector's own calls.
    SmbiosEntryScope entry;
    ItemPtr group(c.collect());
    EXPECT_EQ(group, nullptr) << "type " << c.type;
    EXPECT_EQ(entry.calls(), (std::vector<std::pair<int, int>>{{c.type, 0}}));
  }
}

TEST_F(SmbiosBios, GroupOfAFullStructure) {
  // The size byte 0x07 gives (7 + 1) * 64 = 512 KB, and bit 7 of the characteristics is the PCI
  // text. Leading blanks of the vendor are dropped, while the trailing blank of the version stays.
  entry_.Set(Bios()
                 .String(0x04, "  Vendor Inc.")
                 .String(0x05, "V1.2 ")
                 .String(0x08, "01/02/2003")
                 .Byte(0x09, 0x07)
                 .Dword(0x0A, 1u << 7));
  ItemPtr g = Group();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->name(), LabelText(kLabelBiosInfo));
  EXPECT_EQ(g->value(), "");
  EXPECT_EQ(g->attributes(), 0x20u);
  std::vector<Item> items = Items(*g);
  ASSERT_EQ(items.size(), 5u);
  // Value and attributes of the last row are overwritten and its name kept, so the list below
  // checks only the name and place of that node. Its children are compared separately.
  items.back() = Item{std::get<0>(items.back()), "", 0u};
  EXPECT_EQ(items, (std::vector<Item>{{LabelText(kLabelManufacturer), "Vendor Inc.", 0u},
                                      {LabelText(kLabelVersion), "V1.2 ", 0u},
                                      {LabelText(kLabelDate), "01/02/2003", 0u},
                                      {LabelText(kLabelSize), "512 KB", 0u},
                                      {"Characteristics", "", 0u}}));
  EXPECT_EQ(Names(g->children().back()), (std::vector<std::string>{"PCI is supported"}));
}

TEST_F(SmbiosBios, AbsentOrBlankStringsGiveNoItemsButSizeAndCharacteristicsStay) {
  // The vendor field is left unset, the version is all blanks and the date names string 3, which
  // the set does not reach. None of them makes an item.
  entry_.Set(Bios().String(0x05, "   ").Byte(0x08, 3).Extra("x").Byte(0x09, 0xFF));
  ItemPtr g = Group();
  ASSERT_NE(g, nullptr);
  std::vector<Item> items = Items(*g);
  EXPECT_EQ(items, (std::vector<Item>{{LabelText(kLabelSize), "16384 KB", 0u},
                                      {"Characteristics", "", 0u}}));
  EXPECT_EQ(g->children().back()->child_count(), 0u) << "no bit set";
}

TEST_F(SmbiosBios, RomSizeIsValuePlusOneTimes64) {
  // The top case guards the width of the sum: 0xFF + 1 is 256, giving 16384 KB, where a sum kept
  // in one byte would wrap to 0.
  const std::pair<uint8_t, const char*> cases[] = {
      {0x00, "64 KB"}, {0x07, "512 KB"}, {0x0F, "1024 KB"}, {0xFF, "16384 KB"}};
  for (const auto& c : cases) {
    entry_.Set(Bios().Byte(0x09, c.first));
    ItemPtr g = Group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->first_child()->name(), LabelText(kLabelSize));
    EXPECT_EQ(g->first_child()->value(), c.second);
  }
}

TEST_F(SmbiosBios, CharacteristicBitsInOrder) {
  entry_.Set(Bios().Dword(0x0A, 1u << 4 | 1u << 7 | 1u << 9));
  EXPECT_EQ(Characteristics(),
            (std::vector<std::string>{"ISA is supported", "PCI is supported",
                                      "Plag and Play is supported"}));
  // Offset 0x0E is the upper half of the 64-bit field, so bit 0 here is characteristic 32 and bit
  // 31 is characteristic 63.
  entry_.Set(Bios().Dword(0x0E, 1u << 0 | 1u << 31));
  EXPECT_EQ(Characteristics(), (std::vector<std::string>{"Reserved for BIOS Vendoer(B32)",
                                                         "Reserved for System Vendoer(B63)"}));
  // Every bit: 64 + 8 + 8 children, the extension bytes after the 64-bit field.
  entry_.Set(Bios(0x14).Dword(0x0A, 0xFFFFFFFF).Dword(0x0E, 0xFFFFFFFF).Byte(0x12, 0xFF).Byte(0x13, 0xFF));
  // With every bit set, a child's index equals its bit number: 0 to 63 from the 64-bit field, 64
  // to 71 from byte 0x12 and 72 to 79 from byte 0x13. Index 73 is thus bit 1 of byte 0x13.
  std::vector<std::string> all = Characteristics();
  ASSERT_EQ(all.size(), 80u);
  const std::pair<int, const char*> spots[] = {
      {0, "Reserved"},
      {1, "Reserved"},
      {3, "BIOS Characteristics not supported"},
      {15, "Boot form CD is supported"},
      {19, "EDD(Enhanced Disk Drive) Specification is supported"},
      {20, "Int13h - Japanese Floppy for NEC 9800 1.2mb is supported"},
      {31, "NEC PC-98"},
      {47, "Reserved for BIOS Vendoer(B47)"},
      {48, "Reserved for System Vendoer(B48)"},
      {64, "ACPI is supported"},
      {67, "I20 boot is supported"},
      {72, "BIOS Boot Specification supported"},
      {73, "Function key-initiated Network Service boot supported"},
      {74, "Reserved(EX2_B2)"},
  };
  for (const auto& s : spots) EXPECT_EQ(all[static_cast<size_t>(s.first)], s.second) << s.first;
  for (int bit = 32; bit < 64; ++bit) {
    std::string who = bit < 48 ? "BIOS" : "System";
    EXPECT_EQ(all[static_cast<size_t>(bit)],
              "Reserved for " + who + " Vendoer(B" + std::to_string(bit) + ")");
  }
}

TEST_F(SmbiosBios, ExtensionBytesOnlyInsideTheFormattedArea) {
  // The string set right after a 0x12-byte area starts with 'C' (0x43: bits 0, 1, 6).
  struct Case {
    uint8_t length;
    std::vector<std::string> children;
  } cases[] = {
      {0x12, {}},
      {0x13, {"USB Legacy is supported"}},
      {0x14, {"USB Legacy is supported", "Function key-initiated Network Service boot supported"}},
  };
  for (const Case& c : cases) {
    SmbiosStructure s = Bios(c.length);
    // An extension byte is set only when the area holds it. Value 0x02 is bit 1 alone, so a 'C'
    // read in its place would show as additional children for bits 0 and 6.
    if (c.length > 0x12) s.Byte(0x12, 0x02);
    if (c.length > 0x13) s.Byte(0x13, 0x02);
    s.Extra("CCCC");
    entry_.Set(s);
    EXPECT_EQ(Characteristics(), c.children) << int(c.length);
  }
}

TEST_F(SmbiosBios, ShortStructureReadsNothingPastItsLength) {
  // Too short for the size byte and the characteristics: the set's bytes are not fields.
  SmbiosStructure s(0, 0x09);
  s.String(0x04, "Vendor").Extra("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff");
  entry_.Set(s);
  ItemPtr g = Group();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->child_count(), 2u);
  EXPECT_EQ(g->first_child()->value(), "Vendor");
  EXPECT_EQ(g->children().back()->name(), "Characteristics");
  EXPECT_EQ(g->children().back()->child_count(), 0u);
  // Size byte but only the low half of the characteristics.
  SmbiosStructure t(0, 0x0E);
  // The area ends at 0x0D, so the upper half at 0x0E lies outside. Reading the 0xFF bytes there
  // would add 32 names, while refusing the whole field would lose bit 10.
  t.Byte(0x09, 1).Dword(0x0A, 1u << 10).Extra("\xff\xff\xff\xff");
  entry_.Set(t);
  EXPECT_EQ(Characteristics(), (std::vector<std::string>{"APM is supported"}));
}

class SmbiosBoard : public ::testing::Test {
 protected:
  ItemPtr Group() { return ItemPtr(SMBIOSGetMBInformation()); }
  SmbiosEntryScope entry_;
};

TEST_F(SmbiosBoard, FieldsInTableOrderEachOnlyWhenNotBlank) {
  const std::string maker = LabelText(kLabelManufacturer);
  const std::string product = LabelText(kLabelTypeName);
  const std::string version = LabelText(kLabelVersion);
  const std::string serial = LabelText(kLabelSerialNumber);
  struct Case {
    const char* what;
    SmbiosStructure structure;
    std::vector<Item> items;
  } cases[] = {
      {"strings given in another order than the fields",
       SmbiosStructure(2, 0x0F)
           .String(0x07, " SN ")
           .String(0x06, "1.0")
           .String(0x05, "\tBoard")
           .String(0x04, "Maker"),
       {{maker, "Maker", 0u}, {product, "Board", 0u}, {version, "1.0", 0u}, {serial, "SN ", 0u}}},
      {"two of the four", SmbiosStructure(2, 0x08).String(0x04, "M").String(0x07, "S"),
       {{maker, "M", 0u}, {serial, "S", 0u}}},
      {"blank and absent strings",
       SmbiosStructure(2, 0x08).String(0x05, "  ").Byte(0x06, 9).Extra("x"),
       {}},
      {"an area ending before the version and serial fields: the set's bytes are not numbers",
       SmbiosStructure(2, 0x06).String(0x04, "M").String(0x05, "P").Extra("\x01\x01"),
       {{maker, "M", 0u}, {product, "P", 0u}}},
  };
  for (const Case& c : cases) {
    entry_.Set(c.structure);
    ItemPtr g = Group();
    // The group has to exist even for the case without items: a served board structure is enough
    // to make it.
    ASSERT_NE(g, nullptr) << c.what;
    EXPECT_EQ(g->name(), LabelText(kLabelBoardInfo)) << c.what;
    EXPECT_EQ(g->attributes(), 0x20u) << c.what;
    EXPECT_EQ(Items(*g), c.items) << c.what;
  }
}

}  // namespace
