// The system, chassis and wake-up collectors and the string-set conventions, over
// structures served through entry 1.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "collectors/smbios.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/item_rows.h"
#include "tests/support/smbios_entry.h"

namespace {

// Runs the four fill-in collectors of this file on a new root.
std::vector<Item> CollectAll() {
  // The call order fixes the row order that the tests compare: serial, version, UUID, wake-up
  // type, chassis, asset tag.
  CInfoItem root;
  CollectMachineSerial(&root);
  SMBIOSGetMachineInfo(&root);
  SMBIOSGetWakeupType(&root);
  CollectCaseAndAssetTag(&root);
  return Items(root);
}

// Runs one collector on its own new root, so the rows can come from no other collector.
template <typename Fn>
std::vector<Item> Collect(Fn collect) {
  CInfoItem root;
  collect(&root);
  return Items(root);
}

// Length 0x1B covers the UUID at 0x08 to 0x17 and the wake-up byte at 0x18. A shorter length moves
// fields out of the formatted area.
SmbiosStructure System(uint8_t length = 0x1B) { return SmbiosStructure(1, length); }
SmbiosStructure Enclosure(uint8_t length = 0x15) { return SmbiosStructure(3, length); }

// These labels are built during program start-up, before a test runs, so LabelText has to work
// without any set-up by a test.
const std::string kSerialLabel = LabelText(kLabelSerialNumber);
const std::string kCaseLabel = LabelText(kLabelCase);
const std::string kTagLabel = LabelText(kLabelAssetTag);

TEST(SmbiosStrings, GetNthStringWalksTheSet) {
  const char set[] = "ab\0x\0";  // the literal's NUL closes the set
  EXPECT_STREQ(GetNthString(set, 0), "ab");
  // The result points into the set itself. Indexes count from 0 while string numbers count from 1,
  // so "ab" takes offsets 0 to 2 and index 1 starts at offset 3. String number 0 becomes index -1
  // and finds nothing.
  EXPECT_EQ(GetNthString(set, 1), set + 3);
  EXPECT_EQ(GetNthString(set, 2), nullptr);
  EXPECT_EQ(GetNthString(set, -1), nullptr) << "string number 0";
  const char empty[] = "\0";
  EXPECT_EQ(GetNthString(empty, 0), nullptr);
  EXPECT_EQ(GetNthString(empty, -1), nullptr);
  const char single[] = "Q\0";
  EXPECT_STREQ(GetNthString(single, 0), "Q");
  EXPECT_EQ(GetNthString(single, 1), nullptr);
}

TEST(SmbiosStrings, NameTablesHoldTheirCountsAndEndWithTheLastName) {
  struct Case {
    const char* set;
    int count;
    const char* first;
    const char* last;
  } cases[] = {
      {SMBIOSChassisNames(), 25, "Not Defined", "Sealed-case PC"},
      {SMBIOSWakeupNames(), 9, "Reserved", "AC Power Restored"},
      {SMBIOSCharacteristicTexts(), 64, "Reserved", "Reserved for System Vendoer(B63)"},
      {SMBIOSExtension1Texts(), 8, "ACPI is supported", "Smart Battery is supported"},
      {SMBIOSExtension2Texts(), 8, "BIOS Boot Specification supported", "Reserved(EX2_B7)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_STREQ(GetNthString(c.set, 0), c.first);
    EXPECT_STREQ(GetNthString(c.set, c.count - 1), c.last);
    // The index just past the last name has to give null. This shows that the table is closed
    // there, and it is what callers rely on for values without a name.
    EXPECT_EQ(GetNthString(c.set, c.count), nullptr);
  }
}

class SmbiosSystem : public ::testing::Test {
 protected:
  SmbiosEntryScope entry_;
};

TEST_F(SmbiosSystem, NoEntryOneOrNoStructuresAddNothing) {
  {
    // The host table is shared by the whole program, so it is saved whole and put back by hand.
    // The checks in between are EXPECT ones, which do not return early and skip the restore.
    HostEntryTable saved = HostEntries();
    HostEntries().entry1 = nullptr;
    EXPECT_TRUE(CollectAll().empty());
    EXPECT_EQ(SMBIOSGetMachineName(), "");
    HostEntries() = saved;
  }
  // Entry 1 is in place again here but has no structure to serve, which must look the same as
  // having no entry.
  EXPECT_TRUE(CollectAll().empty());
  // Every structure asked for is the first of its type.
  ASSERT_FALSE(entry_.calls().empty());
  for (const auto& call : entry_.calls()) {
    EXPECT_TRUE(call.first == 1 || call.first == 3) << call.first;
    EXPECT_EQ(call.second, 0);
  }
}

TEST_F(SmbiosSystem, SerialIsLeftTrimmedAndAbsentWhenEmpty) {
  // Only leading white space goes, and all six kinds of it: "  SN1 " becomes "SN1 ". Text that is
  // blank throughout trims down to nothing and then makes no item.
  struct Case {
    const char* text;  // null: string number 0
    const char* value;  // null: no item
  } cases[] = {
      {"  SN1 ", "SN1 "}, {"\t\r\n\v\fX", "X"}, {"   ", nullptr}, {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(number 0)");
    SmbiosStructure s = System();
    if (c.text) s.String(0x07, c.text);
    entry_.Set(s);
    std::vector<Item> items = Collect(CollectMachineSerial);
    if (c.value) {
      EXPECT_EQ(items, (std::vector<Item>{{kSerialLabel, c.value, 0u}}));
    } else {
      EXPECT_TRUE(items.empty());
    }
  }
  // A number beyond the set.
  entry_.Set(System().Byte(0x07, 2).Extra("only"));
  EXPECT_TRUE(Collect(CollectMachineSerial).empty());
}

TEST_F(SmbiosSystem, MachineNameIsNotTrimmedAndSingleLetterSetResolves) {
  entry_.Set(System().String(0x05, "  Model 9 "));
  EXPECT_EQ(SMBIOSGetMachineName(), "  Model 9 ");
  // The set holds just "A", so a one-letter string must not be taken for the end of the set. The
  // serial field names string 2, which does not exist, and yields an empty serial.
  entry_.Set(System().String(0x05, "A").Byte(0x07, 2));
  EXPECT_EQ(SMBIOSGetMachineName(), "A");
  EXPECT_EQ(SMBIOSGetMachineSerial(), "");
}

TEST_F(SmbiosSystem, VersionAndUuid) {
  SmbiosStructure s = System().String(0x06, " 1.0 ");
  // The bytes run from 0x00 to 0x11 * 15 = 0xFF, all different, so a swapped or skipped byte shows
  // in the text.
  for (int i = 0; i < 16; ++i) s.Byte(0x08 + i, static_cast<uint8_t>(0x11 * i));
  entry_.Set(s);
  EXPECT_EQ(Collect(SMBIOSGetMachineInfo),
            (std::vector<Item>{
                {"Version", "1.0 ", 0x20u},
                {"UUID", "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ", 0u}}));

  entry_.Set(System().String(0x06, "v"));
  EXPECT_EQ(Collect(SMBIOSGetMachineInfo), (std::vector<Item>{{"Version", "v", 0x20u}}))
      << "sixteen zero bytes give no UUID";

  // Sixteen 0xFF bytes are still shown; only the all-zero value suppresses the item.
  entry_.Set(System().Fill(0x08, 16, 0xFF));
  std::string all;
  for (int i = 0; i < 16; ++i) all += "FF ";
  EXPECT_EQ(Collect(SMBIOSGetMachineInfo), (std::vector<Item>{{"UUID", all, 0u}}));

  // Bytes stored as 4-2-2-8 are shown in the stored order, never swapped.
  entry_.Set(System().Byte(0x08, 0x78).Byte(0x09, 0x56).Byte(0x17, 0x01));
  // No version is set, so the UUID is row 0. Offset 0x17 is its last byte, 0x08 + 15.
  EXPECT_EQ(std::get<1>(Collect(SMBIOSGetMachineInfo).at(0)),
            "78 56 00 00 00 00 00 00 00 00 00 00 00 00 00 01 ");
}

TEST_F(SmbiosSystem, WakeupTypeByValue) {
  struct Case {
    uint8_t value;
    const char* text;
  } cases[] = {{0, "Reserved"}, {6, "Power Switch"}, {7, "PCI PME#"},
               {8, "AC Power Restored"}, {9, ""}, {0xFF, ""}};
  for (const Case& c : cases) {
    // The names cover values 0 to 8. From 9 on the item stays with an empty value, unlike the
    // chassis item, which is left out when its value has no name.
    entry_.Set(System().Byte(0x18, c.value));
    EXPECT_EQ(Collect(SMBIOSGetWakeupType), (std::vector<Item>{{"Wake-up Type", c.text, 0x20u}}))
        << int(c.value);
  }
}

TEST_F(SmbiosSystem, ShortSystemStructuresLackTheFieldsPastTheirLength) {
  // SMBIOS 2.0: eight bytes, no UUID and no wake-up byte. The bytes after the formatted
  // area are its strings, never fields.
  SmbiosStructure v20 = System(0x08).String(0x06, "2.0").String(0x07, "S20");
  // These letters lie where a full-length structure has its UUID and wake-up byte. Reading them as
  // fields would add a UUID row.
  v20.Extra("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  entry_.Set(v20);
  EXPECT_EQ(CollectAll(), (std::vector<Item>{{kSerialLabel, "S20", 0u},
                                             {"Version", "2.0", 0x20u},
                                             {"Wake-up Type", "", 0x20u}}));
  // UUID present, wake-up byte not.
  SmbiosStructure v21 = System(0x18).Fill(0x08, 16, 0x42);
  // The area ends at 0x17, so this byte sits exactly where the wake-up field would be. Taken for a
  // field, it would read as "Power Switch".
  v21.Extra("\x06");
  entry_.Set(v21);
  std::vector<Item> items = Collect(SMBIOSGetWakeupType);
  EXPECT_EQ(items, (std::vector<Item>{{"Wake-up Type", "", 0x20u}}));
  EXPECT_EQ(Collect(SMBIOSGetMachineInfo).size(), 1u);
  // The version field itself beyond the area.
  entry_.Set(System(0x06).Extra("x"));
  EXPECT_TRUE(Collect(SMBIOSGetMachineInfo).empty());
  EXPECT_EQ(SMBIOSGetMachineSerial(), "");
}

TEST_F(SmbiosSystem, ChassisTypeWithoutLockBitAndAssetTag) {
  // The top bit is masked off before the lookup: 0x83 becomes 3, "Desktop", and 0x98 becomes 0x18
  // = 24, the last of the 25 names. 0x19 is 25, one past the end, so no item is made.
  struct Case {
    uint8_t value;
    const char* text;  // null: no item
  } cases[] = {{0x83, "Desktop"}, {0x03, "Desktop"}, {0x00, "Not Defined"},
               {0x0D, "All in On"}, {0x98, "Sealed-case PC"}, {0x19, nullptr},
               {0x1A, nullptr}, {0xFF, nullptr}};
  for (const Case& c : cases) {
    entry_.Set(Enclosure().Byte(0x05, c.value));
    std::vector<Item> items = Collect(CollectCaseAndAssetTag);
    if (c.text) {
      EXPECT_EQ(items, (std::vector<Item>{{kCaseLabel, c.text, 0x20u}})) << int(c.value);
    } else {
      EXPECT_TRUE(items.empty()) << int(c.value);
    }
  }
  entry_.Set(Enclosure().Byte(0x05, 0x0A).String(0x08, "  TAG-7 "));
  EXPECT_EQ(Collect(CollectCaseAndAssetTag),
            (std::vector<Item>{{kCaseLabel, "Notebook", 0x20u}, {kTagLabel, "TAG-7 ", 0x20u}}));
  // The halves are independent.
  entry_.Set(Enclosure().Byte(0x05, 0x7F).String(0x08, "T"));
  // 0x7F has no chassis name, yet the asset tag still appears. The next case is the reverse, with
  // a blank tag beside a known chassis.
  EXPECT_EQ(Collect(CollectCaseAndAssetTag), (std::vector<Item>{{kTagLabel, "T", 0x20u}}));
  entry_.Set(Enclosure().Byte(0x05, 0x03).String(0x08, " "));
  EXPECT_EQ(Collect(CollectCaseAndAssetTag), (std::vector<Item>{{kCaseLabel, "Desktop", 0x20u}}));
  // Too short for the asset tag, then for the chassis byte too.
  entry_.Set(SmbiosStructure(3, 0x08).Byte(0x05, 0x03).Extra("\x01z"));
  EXPECT_EQ(Collect(CollectCaseAndAssetTag), (std::vector<Item>{{kCaseLabel, "Desktop", 0x20u}}));
  entry_.Set(SmbiosStructure(3, 0x05).Extra("\x03\x01"));
  // The byte behind this five-byte area is 0x03, which would give "Desktop" if it were read as the
  // chassis field at 0x05.
  EXPECT_TRUE(Collect(CollectCaseAndAssetTag).empty());
}

TEST_F(SmbiosSystem, ItemsOfAFullMachineInOrder) {
  SmbiosStructure s = System().String(0x05, "Model").String(0x06, "Rev A").String(0x07, "SN");
  // A single nonzero byte is enough for the UUID item, and the fifteen zero bytes are then printed
  // too.
  s.Byte(0x08, 1).Byte(0x18, 6);
  entry_.Set(s);
  // Structures are kept by type, so this one joins the system structure set above instead of
  // replacing it. Chassis byte 0x89 without its top bit is 9, "Lap Top".
  entry_.Set(Enclosure().Byte(0x05, 0x89).String(0x08, "AT"));
  EXPECT_EQ(CollectAll(),
            (std::vector<Item>{{kSerialLabel, "SN", 0u},
                               {"Version", "Rev A", 0x20u},
                               {"UUID", "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ", 0u},
                               {"Wake-up Type", "Power Switch", 0x20u},
                               {kCaseLabel, "Lap Top", 0x20u},
                               {kTagLabel, "AT", 0x20u}}));
}

}  // namespace
