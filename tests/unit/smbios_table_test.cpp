// SmbiosTable: raw tables and dump files, walked bounded, and served through entry 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/host_entries.h"
#include "host/lib/entry_server.h"
#include "host/lib/smbios_source.h"
#include "tests/support/smbios_builder.h"
#include "tests/support/test_files.h"

namespace {

std::vector<SmbiosStructure> ThreeAndEnd() {
  return {SmbiosStructure(0, 0x18).String(0x04, "Vendor"), SmbiosStructure(1, 0x1B),
          SmbiosStructure(1, 0x08).String(0x05, "second").Extra("x"), SmbiosStructure(127, 4)};
}

struct Shape {
  size_t offset;
  size_t size;
  int type;
  bool operator==(const Shape& o) const {
    return offset == o.offset && size == o.size && type == o.type;
  }
};
std::ostream& operator<<(std::ostream& os, const Shape& s) {
  return os << "{" << s.offset << "," << s.size << "," << s.type << "}";
}

std::vector<Shape> Shapes(const SmbiosTable& t) {
  std::vector<Shape> out;
  for (const auto& s : t.structures()) out.push_back({s.offset, s.size, s.type});
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(SmbiosTableWalk, StructuresUpToTheEndOfTable) {
  std::vector<uint8_t> bytes = SmbiosTableBytes(ThreeAndEnd());
  // Whatever follows the end-of-table structure is not walked.
  bytes.insert(bytes.end(), {0x01, 0x02, 0x03});
  SmbiosTable t;
  std::string error;
  ASSERT_TRUE(t.LoadRaw(bytes, &error)) << error;
  // 0x18 + "Vendor\0" + NUL; 0x1B + NUL NUL; 0x08 + "second\0x\0" + NUL; 4 + NUL NUL.
  EXPECT_EQ(Shapes(t), (std::vector<Shape>{{0, 0x20, 0}, {0x20, 0x1D, 1}, {0x3D, 0x12, 1},
                                           {0x4F, 6, 127}}));
  EXPECT_TRUE(t.warnings().empty()) << Joined(t.warnings());
  EXPECT_EQ(t.Find(1, 0), t.raw().data() + 0x20);
  EXPECT_EQ(t.Find(1, 1), t.raw().data() + 0x3D);
  EXPECT_EQ(t.Find(1, 2), nullptr);
  EXPECT_EQ(t.Find(1, -1), nullptr);
  EXPECT_EQ(t.Find(2, 0), nullptr);
  EXPECT_EQ(t.version(), "");
}

TEST(SmbiosTableWalk, TableWithoutEndStructureAndEndWithoutStringSet) {
  std::vector<SmbiosStructure> parts = ThreeAndEnd();
  parts.pop_back();
  SmbiosTable t;
  ASSERT_TRUE(t.LoadRaw(SmbiosTableBytes(parts), nullptr));
  EXPECT_EQ(t.structures().size(), 3u);
  EXPECT_TRUE(t.warnings().empty()) << Joined(t.warnings());

  std::vector<uint8_t> bytes = SmbiosTableBytes(parts);
  bytes.insert(bytes.end(), {127, 4, 0, 0});
  ASSERT_TRUE(t.LoadRaw(bytes, nullptr));
  EXPECT_EQ(t.structures().size(), 3u);
  EXPECT_TRUE(t.warnings().empty()) << Joined(t.warnings());
}

TEST(SmbiosTableWalk, StopsAtTheFirstStructureThatDoesNotFit) {
  const std::vector<uint8_t> good = SmbiosTableBytes({SmbiosStructure(0, 0x18)});  // 0x1A bytes
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
    bool last;  // nothing may follow the tail for the fault to show
    const char* warning;
  } cases[] = {
      {"length below 4", {2, 3, 0, 0, 0, 0}, false, "offset 0x1A (type 2) has length 3, less than 4"},
      {"area past the end", {1, 0x1B, 0, 0, 1, 2}, true, "offset 0x1A (type 1, length 27) runs past"},
      {"string set never ends", {3, 5, 0, 0, 3, 'a', 'b', 0}, true, "offset 0x1A (type 3) has no terminated"},
      {"string set ends on the last byte", {3, 4, 0, 0, 'a', 0}, true, "offset 0x1A (type 3) has no terminated"},
      {"header cut short", {1, 0x1B, 0}, true, "header at offset 0x1A cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    // A valid structure after the bad one is never reached.
    std::vector<uint8_t> after = SmbiosTableBytes({SmbiosStructure(1, 0x1B)});
    if (!c.last) bytes.insert(bytes.end(), after.begin(), after.end());
    SmbiosTable t;
    ASSERT_TRUE(t.LoadRaw(bytes, nullptr));
    EXPECT_EQ(Shapes(t), (std::vector<Shape>{{0, 0x1A, 0}}));
    ASSERT_EQ(t.warnings().size(), 1u);
    EXPECT_NE(t.warnings()[0].find(c.warning), std::string::npos) << t.warnings()[0];
    EXPECT_NE(t.warnings()[0].find("walk stopped"), std::string::npos);
  }
}

TEST(SmbiosTableWalk, EveryStructureHandedOutLiesInsideTheTable) {
  // A structure whose set ends exactly at the table's last byte is the last one kept.
  std::vector<uint8_t> bytes = SmbiosTableBytes({SmbiosStructure(1, 0x1B).Extra("ab")});
  SmbiosTable t;
  ASSERT_TRUE(t.LoadRaw(bytes, nullptr));
  ASSERT_EQ(t.structures().size(), 1u);
  EXPECT_EQ(t.structures()[0].offset + t.structures()[0].size, bytes.size());
  EXPECT_TRUE(t.warnings().empty());
  std::string error;
  EXPECT_FALSE(t.LoadRaw({}, &error));
  EXPECT_EQ(error, "empty table");
  EXPECT_TRUE(t.structures().empty());
}

// A table that holds nothing but the end-of-table structure is no table: any file that
// starts with 7F 04 00 00 (an executable, for one) would pass for an empty machine.
TEST(SmbiosTableWalk, OnlyTheEndOfTableIsNoStructure) {
  SmbiosTable t;
  std::vector<uint8_t> end = {127, 4, 0, 0, 0, 0, 'E', 'L', 'F', 2, 1, 1};
  ASSERT_TRUE(t.LoadRaw(end, nullptr));
  EXPECT_FALSE(t.HoldsStructures());
  ASSERT_TRUE(t.LoadRaw(SmbiosTableBytes({SmbiosStructure(1, 0x08), SmbiosStructure(127, 4)}),
                        nullptr));
  EXPECT_TRUE(t.HoldsStructures());
}

class SmbiosTableFile : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& p : paths_) RemovePath(p);
  }
  std::string Write(const std::vector<uint8_t>& bytes) {
    std::string path = TempPath("smbios-table");
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    paths_.push_back(path);
    return path;
  }
  std::vector<std::string> paths_;
};

TEST_F(SmbiosTableFile, RawAndBothEntryPointsGiveTheSameStructures) {
  const std::vector<uint8_t> table = SmbiosTableBytes(ThreeAndEnd());
  SmbiosTable raw;
  std::string error;
  ASSERT_TRUE(raw.LoadFile(Write(table), &error)) << error;
  EXPECT_EQ(raw.version(), "");

  SmbiosTable dump32;
  ASSERT_TRUE(dump32.LoadFile(Write(SmbiosDump32(table, 2, 7)), &error)) << error;
  EXPECT_EQ(dump32.version(), "2.7");
  EXPECT_EQ(dump32.raw(), table);
  EXPECT_EQ(Shapes(dump32), Shapes(raw));

  SmbiosTable dump64;
  ASSERT_TRUE(dump64.LoadFile(Write(SmbiosDump64(table, 3, 5, 0)), &error)) << error;
  EXPECT_EQ(dump64.version(), "3.5.0");
  EXPECT_EQ(dump64.raw(), table);
  EXPECT_EQ(Shapes(dump64), Shapes(raw));
  EXPECT_TRUE(dump64.warnings().empty());

  // The table where the entry point says, not at 0x20; bytes after its length are left.
  std::vector<uint8_t> moved = SmbiosDump32(table, 2, 4, 0x30);
  moved.insert(moved.begin() + 0x20, 16, 0xEE);
  moved.insert(moved.end(), {1, 0x1B, 0, 0});
  SmbiosTable at30;
  ASSERT_TRUE(at30.LoadFile(Write(moved), &error)) << error;
  EXPECT_EQ(at30.raw(), table);
}

TEST_F(SmbiosTableFile, SixtyFourBitMaximumBeyondTheFileIsCut) {
  const std::vector<uint8_t> table = SmbiosTableBytes(ThreeAndEnd());
  SmbiosTable t;
  std::string error;
  std::string path = Write(SmbiosDump64(table, 3, 0, 0, 0x20, 0x1000));
  ASSERT_TRUE(t.LoadFile(path, &error)) << error;
  EXPECT_EQ(t.raw(), table);
  ASSERT_FALSE(t.warnings().empty());
  // The caller names the file before each note; the note itself does not.
  EXPECT_EQ(t.warnings()[0],
            "table maximum size 4096 at 0x20 runs past the end of the file; reading the " +
                std::to_string(t.raw().size()) + " bytes present");
}

TEST_F(SmbiosTableFile, UnusableFilesNameTheFileAndTheFault) {
  const std::vector<uint8_t> table = SmbiosTableBytes(ThreeAndEnd());
  std::vector<uint8_t> noDmi = SmbiosDump32(table, 2, 3);
  noDmi[0x10] = 'X';
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"empty", {}, "empty file"},
      {"32-bit address outside", SmbiosDump32(table, 2, 3, 0x10000), "outside the file"},
      {"32-bit length past the end", SmbiosDump32(table, 2, 3, 0x20, 0x4000), "past the end of the file"},
      {"64-bit address outside", SmbiosDump64(table, 3, 0, 0, 0x100000000ull), "outside the file"},
      {"no _DMI_", noDmi, "without \"_DMI_\""},
      {"32-bit entry point cut", {'_', 'S', 'M', '_', 0x1F, 2}, "cut short"},
      {"64-bit entry point cut", {'_', 'S', 'M', '3', '_', 0x18}, "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Write(c.bytes);
    SmbiosTable t;
    std::string error;
    EXPECT_FALSE(t.LoadFile(path, &error));
    EXPECT_EQ(error.compare(0, path.size(), path), 0) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    EXPECT_TRUE(t.structures().empty());
  }
  SmbiosTable t;
  std::string error;
  std::string missing = TempPath("no-such-table");
  EXPECT_FALSE(t.LoadFile(missing, &error));
  EXPECT_EQ(error, missing + ": no such file");
}

TEST(SmbiosTableServe, EntryOneAnswersFromTheTable) {
  SmbiosTable t;
  ASSERT_TRUE(t.LoadRaw(SmbiosTableBytes(ThreeAndEnd()), nullptr));
  EntryServer server;
  ServeSmbiosTable(server, t);
  HostEntry1 saved = HostEntries().entry1;
  HostEntries().entry1 = EntryServer::Entry1();
  EXPECT_EQ(CallEntry1(1, 1), t.raw().data() + 0x3D);
  EXPECT_EQ(CallEntry1(0, 0), t.raw().data());
  EXPECT_EQ(CallEntry1(3, 0), nullptr);
  HostEntries().entry1 = saved;
  ASSERT_EQ(server.CallsTo(1).size(), 3u);
  EXPECT_EQ(server.CallsTo(1)[0].args, (std::vector<std::string>{"1", "1"}));
}

TEST(SmbiosTableLive, LoadsTheMachinesTableOrSaysWhyNot) {
  SmbiosTable t;
  std::string error;
  if (t.LoadLive(&error)) {
    EXPECT_FALSE(t.structures().empty()) << Joined(t.warnings());
    std::cout << "live table: SMBIOS " << t.version() << ", " << t.structures().size()
              << " structures, " << t.warnings().size() << " warnings\n";
  } else {
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(t.raw().empty());
    std::cout << "no live table: " << error << "\n";
  }
}

}  // namespace
