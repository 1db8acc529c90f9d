// The POSIX layer's version-resource reader over bytes that lie: every answer stays inside
// the bytes given, and walks end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/src/version_reader.h"
#include "tests/support/exe_builder.h"

namespace {

bool Find(const std::string& bytes, tav::VersionSpot* spot) {
  tav::MemorySource source(bytes.data(), bytes.size());
  return tav::FindVersionResource(source, tav::kVersionLanguages, tav::kVersionLanguageCount,
                                  spot);
}

std::string SampleBlock() {
  VersionBlockFields layout;
  layout.tables.push_back({"040904b0", {{"CompanyName", "Veltran"}, {"Comments", "c"}}});
  return BuildVersionBlock(layout);
}

// The block as GetFileVersionInfoA prepares it from the resource bytes.
std::vector<uint8_t> Prepared(const std::string& resource, size_t capacity) {
  std::vector<uint8_t> block(capacity, 0xEE);
  const size_t copied = resource.size() < capacity ? resource.size() : capacity;
  memcpy(block.data(), resource.data(), copied);
  tav::PrepareBlock(block.data(), copied, capacity, true);
  return block;
}

TEST(VersionReader, FindsTheResourceOfABuiltImage) {
  PeLayout pe;
  pe.versions = {{0x0409, SampleBlock()}};
  const std::string bytes = BuildPe(pe);
  tav::VersionSpot spot;
  ASSERT_TRUE(Find(bytes, &spot));
  EXPECT_EQ(spot.format, tav::VersionFormat::kPe);
  EXPECT_EQ(bytes.substr(spot.offset, spot.length), SampleBlock());
  EXPECT_EQ(tav::AnnouncedBlockSize(spot), spot.length * 2 + 4);
}

TEST(VersionReader, ADirectoryThatLoopsIsWalkedThreeLevelsAndEnds) {
  PeLayout pe;
  pe.versions = {{0x0409, SampleBlock()}};
  std::string bytes = BuildPe(pe);
  // The root holds ids 1 and 16, both pointing back at the root as directories.
  const size_t root = 0x400;
  Put16(bytes, root + 14, 2);
  Put32(bytes, root + 16, 1);
  Put32(bytes, root + 20, 0x80000000u);
  Put32(bytes, root + 24, 16);
  Put32(bytes, root + 28, 0x80000000u);
  tav::VersionSpot spot;
  EXPECT_FALSE(Find(bytes, &spot));
  EXPECT_EQ(spot.format, tav::VersionFormat::kNone);
}

TEST(VersionReader, OffsetsAndCountsPastTheBytesFindNothing) {
  PeLayout pe;
  pe.versions = {{0x0409, SampleBlock()}};
  const std::string good = BuildPe(pe);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool wide;
  };
  const size_t nt = 0x80, opt = nt + 24, section = opt + 224, root = 0x400;
  const Case cases[] = {
      {"new header past the end", 0x3C, 0x7FFFFFF0u, true},
      {"negative new-header offset", 0x3C, 0x80000000u, true},
      {"optional header size past the end", nt + 20, 0xFFFF, false},
      {"resource RVA in no section", opt + 96 + 16, 0x90000, true},
      {"section raw data past the end", section + 20, 0x7FFFFFF0u, true},
      {"root entry count past the end", root + 14, 0xFFFF, false},
      {"named entries past the end", root + 12, 0xFFFF, false},
      {"type directory past the end", root + 20, 0xFFFFFFF0u, true},
      {"data entry past the end", 0x400 + 48 + 20, 0x7FFFFFF0u, true},
      {"data length past the end", 0x400 + 72 + 4, 0x10000000u, true},
      {"data RVA in no section", 0x400 + 72, 0x50000000u, true},
      {"resource size below a directory", opt + 96 + 20, 8, true},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    if (c.wide)
      Put32(bytes, c.at, c.value);
    else
      Put16(bytes, c.at, static_cast<uint16_t>(c.value));
    tav::VersionSpot spot;
    EXPECT_FALSE(Find(bytes, &spot)) << c.what;
  }
  // A section table that runs past the end maps nothing, as under the system's loader.
  std::string many = good;
  Put16(many, nt + 6, 0xFFFF);
  tav::VersionSpot manySpot;
  EXPECT_FALSE(Find(many, &manySpot));
  for (size_t cut = 0; cut < good.size(); cut += 37) {
    tav::VersionSpot spot;
    const bool found = Find(good.substr(0, cut), &spot);
    if (found) {
      EXPECT_LE(spot.offset + spot.length, cut) << cut;
    }
  }
}

TEST(VersionReader, NeTablesAreBoundedByTheirSize) {
  VersionBlockFields layout;
  layout.tables.push_back({"040904b0", {{"CompanyName", "Veltran"}}});
  const std::string good = BuildNe(BuildVersionBlock(layout, false));
  tav::VersionSpot spot;
  ASSERT_TRUE(Find(good, &spot));
  EXPECT_EQ(spot.format, tav::VersionFormat::kNe);
  const size_t ne = 0x80, table = ne + 64;
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint16_t>> writes;
  };
  const Case cases[] = {
      {"a resource table of negative size", {{ne + 0x26, 0x10}}},
      {"a table past the end", {{ne + 0x24, 0xFFF0}}},
      {"more names than the table holds, none of them the version",
       {{table + 4, 0x7FFF}, {table + 16, 0x8002}}},
      {"no end of the types", {{table + 2, 0x8011}, {table + 22, 0x8003}, {table + 24, 0x7FFF}}},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    for (const auto& w : c.writes) Put16(bytes, w.first, w.second);
    EXPECT_FALSE(Find(bytes, &spot)) << c.what;
  }
  // A shift of 36 is taken modulo 32, as the x86 shift takes it.
  std::string shifted = good;
  Put16(shifted, table, 36);
  ASSERT_TRUE(Find(shifted, &spot));
  tav::VersionSpot plain;
  ASSERT_TRUE(Find(good, &plain));
  EXPECT_EQ(spot.offset, plain.offset);
  // A resource too short for the fixed part announces no block.
  tav::VersionSpot tiny{tav::VersionFormat::kNe, 0, 40};
  EXPECT_EQ(tav::AnnouncedBlockSize(tiny), 0u);
}

TEST(VersionBlock, LyingLengthsStayInsideTheBlock) {
  const std::string resource = SampleBlock();
  void* value = nullptr;
  UINT length = 0;

  // A root longer than the resource is cut to the bytes there are.
  std::string longer = resource;
  Put16(longer, 0, 0xFFF0);
  std::vector<uint8_t> a = Prepared(longer, longer.size() * 2 + 4);
  EXPECT_EQ(a[0] | (a[1] << 8), static_cast<int>(resource.size()));
  EXPECT_EQ(memcmp(a.data() + resource.size(), "FE2X", 4), 0);
  ASSERT_TRUE(tav::QueryVersionValue(a.data(), "\\StringFileInfo\\040904b0\\CompanyName",
                                     &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Veltran");

  // A buffer smaller than announced: the root shrinks so the ANSI copies still fit.
  std::vector<uint8_t> b = Prepared(resource, resource.size());
  const size_t root = b[0] | (b[1] << 8);
  EXPECT_LE(root * 2 + 4, resource.size());

  // A child claiming more than its parent holds is still read where it stands, as the
  // system's version library reads it: its own children are found.
  std::string child = resource;
  const size_t string_file_info = 92;  // after the root's key and fixed part
  ASSERT_EQ(child[string_file_info + 6], 'S');
  Put16(child, string_file_info, 0xFFF0);
  std::vector<uint8_t> c = Prepared(child, child.size() * 2 + 4);
  ASSERT_TRUE(tav::QueryVersionValue(c.data(), "\\StringFileInfo\\040904b0\\CompanyName",
                                     &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Veltran");
  // A key that is not there ends the walk at the block's end, not past it.
  EXPECT_FALSE(tav::QueryVersionValue(c.data(), "\\StringFileInfo\\040904b0\\Absent",
                                      &value, &length));
  EXPECT_EQ(length, 0u);

  // A node shorter than its header has no children.
  for (uint16_t bad : {uint16_t(0), uint16_t(3), uint16_t(8)}) {
    std::string d = resource;
    Put16(d, string_file_info, bad);
    std::vector<uint8_t> block = Prepared(d, d.size() * 2 + 4);
    EXPECT_FALSE(tav::QueryVersionValue(block.data(), "\\StringFileInfo\\040904b0", &value,
                                        &length))
        << bad;
  }

  // A value length past its node is cut to the buffer the block was made in.
  std::string e = resource;
  Put16(e, 2, 0xFFFF);
  std::vector<uint8_t> f = Prepared(e, e.size() * 2 + 4);
  ASSERT_TRUE(tav::QueryVersionValue(f.data(), "\\", &value, &length));
  EXPECT_LE(static_cast<const uint8_t*>(value) + length, f.data() + f.size());
}

TEST(VersionBlock, ShortRootsAreReadAsTheSystemReadsThem) {
  // Fewer bytes than a node header: the block is a root of length 0 without a key, whose
  // value is empty.
  for (size_t n : {size_t(0), size_t(3), size_t(5)}) {
    std::vector<uint8_t> block(16, 0xEE);
    tav::PrepareBlock(block.data(), n, block.size(), false);
    void* value = nullptr;
    UINT length = 7;
    EXPECT_TRUE(tav::QueryVersionValue(block.data(), "\\", &value, &length)) << n;
    EXPECT_EQ(length, 0u) << n;
    EXPECT_FALSE(tav::QueryVersionValue(block.data(), "\\StringFileInfo", &value, &length));
  }
  // A root whose length is too short for its own key still hands out its fixed part,
  // and the mark lands where that length puts it (here over the root's header).
  std::string resource = SampleBlock();
  Put16(resource, 0, 0);
  std::vector<uint8_t> zero = Prepared(resource, resource.size() * 2 + 4);
  EXPECT_EQ(memcmp(zero.data(), "FE2X", 4), 0);
  Put16(resource, 0, 40);
  std::vector<uint8_t> forty = Prepared(resource, resource.size() * 2 + 4);
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(tav::QueryVersionValue(forty.data(), "\\", &value, &length));
  ASSERT_EQ(length, 52u);
  EXPECT_EQ(static_cast<const uint8_t*>(value), forty.data() + 40);
  EXPECT_FALSE(tav::QueryVersionValue(forty.data(), "\\StringFileInfo", &value, &length));
  EXPECT_FALSE(tav::QueryVersionValue(nullptr, "\\", &value, nullptr));
}

}  // namespace
