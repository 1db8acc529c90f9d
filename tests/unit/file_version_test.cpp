// The system's version-information calls over executables built by the tests: what the
// real calls answer under Wine, and the POSIX layer the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tests/support/exe_builder.h"
#include "tests/support/hex_text.h"
#include "tests/support/test_files.h"

namespace {

// Builds small PE and NE executables around a version resource, writes them to temporary files and
// pins down the exact bytes, sizes and error codes the version calls answer. A test fills a
// layout, turns it into a block, passes the file's bytes to Write, gets the loaded block from
// Block and looks values up with Query. The PE tests expect ANSI copies of UTF-16 texts, the NE
// test the 8-bit block unchanged. The Japanese expectations hold only where the ANSI code page is
// 932. The locale test at the end needs no file.
VersionBlockFields EnglishSpec(const std::string& company = "Veltran") {
  VersionBlockFields layout;
  layout.tables.push_back({"040904b0",
                         {{"CompanyName", company},
                          {"FileDescription", "Sample driver"},
                          {"FileVersion", "5.00.2195.1620"}}});
  return layout;
}

class VersionApi : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a test that stops early still leaves no files behind.
  void TearDown() override {
    for (const std::string& f : files_) RemovePath(f);
  }
  std::string Write(const std::string& bytes) {
    std::string path = TempPath("verapi") + ".dll";
    WriteFileBytes(path, bytes);
    files_.push_back(path);
    return path;
  }
  // The block as GetFileVersionInfoA hands it out, in a buffer of the announced size.
  std::vector<char> Block(const std::string& path) {
    // Starts nonzero so that the check below proves the call itself sets the handle to 0.
    DWORD handle = 5;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // The 0x55 filler makes bytes the call did not write recognizable; the layout test looks for
    // it behind the signature.
    std::vector<char> block(size, '\x55');
    // A size of 0 gives an empty vector, so a test must check the block before it relies on a
    // query.
    if (size) {
      EXPECT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    }
    return block;
  }
  static std::string Query(std::vector<char>& block, const char* sub, UINT* length = nullptr) {
    void* value = nullptr;
    UINT n = 0;
    if (!VerQueryValueA(block.data(), sub, &value, &n)) return "<none>";
    if (length) *length = n;
    // Built from the reported length and not up to the first NUL, so texts keep their terminator
    // and binary values come back whole. Expected strings therefore need an explicit NUL.
    return std::string(static_cast<const char*>(value), n);
  }

  std::vector<std::string> files_;
};

TEST_F(VersionApi, UnicodeBlockLayoutAndQueries) {
  const std::string block16 = BuildVersionBlock(EnglishSpec());
  for (bool pe64 : {false, true}) {
    PeLayout pe;
    pe.pe64 = pe64;
    pe.versions = {{0x0409, block16}};
    const std::string path = Write(BuildPe(pe));
    std::vector<char> block = Block(path);
    // The first half holds the resource, then come the 4 signature bytes; what remains has the
    // length of the resource again.
    ASSERT_EQ(block.size(), block16.size() * 2 + 4) << "twice the resource and 4";
    EXPECT_EQ(std::string(block.data(), block16.size()), block16) << "the resource first";
    EXPECT_EQ(std::string(block.data() + block16.size(), 4), "FE2X");
    EXPECT_EQ(block[block16.size() + 4], '\x55') << "the rest is left as the caller had it";

    UINT n = 0;
    std::string fixed = Query(block, "\\", &n);
    ASSERT_EQ(n, 52u);
    EXPECT_EQ(Hex(fixed.substr(8, 16)), "02000100040003000600050008000700");
    EXPECT_EQ(Query(block, "\\StringFileInfo\\040904b0\\CompanyName", &n),
              std::string("Veltran\0", 8));
    EXPECT_EQ(n, 8u) << "bytes of the ANSI copy, NUL included";
    // Two little-endian words: language 0x0409, then code page 0x04B0, which is 1200.
    EXPECT_EQ(Hex(Query(block, "\\VarFileInfo\\Translation", &n)), "0904b004");
    EXPECT_EQ(n, 4u);
  }
}

TEST_F(VersionApi, PathsIgnoreCaseAndEmptyComponents) {
  PeLayout pe;
  pe.versions = {{0x0409, BuildVersionBlock(EnglishSpec())}};
  std::vector<char> block = Block(Write(BuildPe(pe)));
  ASSERT_FALSE(block.empty());
  const std::string want("Veltran\0", 8);
  for (const char* path : {"\\StringFileInfo\\040904b0\\CompanyName",
                           "\\stringfileinfo\\040904B0\\COMPANYNAME",
                           "StringFileInfo\\040904b0\\CompanyName\\",
                           "\\\\StringFileInfo\\\\040904b0\\CompanyName\\\\"})
    EXPECT_EQ(Query(block, path), want) << path;
  // Set to 1 to show that a failed query clears the length. The two names, one shorter and one
  // longer than CompanyName, rule out a match on a mere prefix.
  UINT n = 1;
  void* value = nullptr;
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\Company", &value, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\CompanyNameX", &value,
                              &n));
  EXPECT_EQ(Query(block, ""), Query(block, "\\")) << "an empty path is the root";
}

TEST_F(VersionApi, TextsComeInTheAnsiCodePage) {
  PeLayout pe;
  pe.versions = {{0x0409, BuildVersionBlock(EnglishSpec("日本語の会社"))}};
  std::vector<char> block = Block(Write(BuildPe(pe)));
  UINT n = 0;
  // Six characters of two bytes each in code page 932 make 12 bytes, and the NUL makes 13.
  EXPECT_EQ(Hex(Query(block, "\\StringFileInfo\\040904b0\\CompanyName", &n)),
            "93fa967b8cea82cc89ef8ed000");
  EXPECT_EQ(n, 13u);
}

TEST_F(VersionApi, LanguageChosenAsTheSystemChooses) {
  // The table name stays the same in every version, so one query path works throughout and the
  // company text tells which language was taken.
  auto block = [](const char* text) {
    VersionBlockFields layout;
    layout.tables.push_back({"040904b0", {{"CompanyName", text}}});
    return BuildVersionBlock(layout);
  };
  struct Case {
    std::vector<std::pair<uint16_t, std::string>> versions;
    const char* chosen;
  };
  // The order that shows: a neutral entry beats Japanese, Japanese or its neutral sublanguage
  // 0x0011 beats English, and English beats German even when German comes first. With none of
  // these the first entry is taken.
  const Case cases[] = {
      {{{0x0407, block("de")}, {0x0409, block("en")}}, "en"},
      {{{0x0407, block("de")}, {0x0409, block("en")}, {0x0411, block("ja")}}, "ja"},
      {{{0x0000, block("neutral")}, {0x0411, block("ja")}}, "neutral"},
      {{{0x0011, block("ja-neutral")}, {0x0409, block("en")}}, "ja-neutral"},
      {{{0x0407, block("de")}, {0x040c, block("fr")}}, "de"},
  };
  for (const Case& c : cases) {
    PeLayout pe;
    pe.versions = c.versions;
    std::vector<char> b = Block(Write(BuildPe(pe)));
    EXPECT_EQ(Query(b, "\\StringFileInfo\\040904b0\\CompanyName"), std::string(c.chosen) + '\0')
        << c.chosen;
  }
}

TEST_F(VersionApi, NeBlockIsHandedOutAsItIs) {
  VersionBlockFields layout = EnglishSpec();
  // Code page 0x04E4 is 1252, while the table keeps its name 040904b0: the query goes by the
  // table's name, not by this pair.
  layout.translation = {0x09, 0x04, 0xE4, 0x04};
  const std::string block8 = BuildVersionBlock(layout, false);
  // The version type alone; then after three other types of several names each, behind
  // two other names of its own type that hold a block of another version.
  NeLayout crowded;
  // In an NE resource table the high bit marks a type given by number, so these are types 2, 3 and
  // 6.
  crowded.typesBefore = {{0x8002, 3}, {0x8003, 2}, {0x8006, 4}};
  crowded.versionNamesBefore = 2;
  crowded.decoy = BuildVersionBlock(VersionBlockFields(), false);
  for (const std::string& file : {BuildNe(block8), BuildNe(block8, crowded)}) {
    SCOPED_TRACE(file.size());
    std::vector<char> block = Block(Write(file));
    // Rounds up to the next multiple of 16. A block of 300 bytes would count as 304, and the
    // announced size would be (304 - 52) * 4 = 1008.
    const size_t aligned = (block8.size() + 15) / 16 * 16;
    ASSERT_EQ(block.size(), (aligned - 52) * 4);
    EXPECT_EQ(std::string(block.data(), block8.size()), block8);
    UINT n = 0;
    EXPECT_EQ(Query(block, "\\StringFileInfo\\040904b0\\FileVersion", &n),
              std::string("5.00.2195.1620\0", 15));
    EXPECT_EQ(n, 15u);
    EXPECT_EQ(Hex(Query(block, "\\VARFILEINFO\\Translation\\")), "0904e404");
  }
}

TEST_F(VersionApi, FilesWithoutVersionData) {
  PeLayout bare;
  const std::string noResource = Write(BuildPe(bare));
  const std::string text = Write("just text\n");
  DWORD handle = 9;
  // Cleared so that the error read below must come from the call under test.
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeA(noResource.c_str(), &handle), 0u);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  // A file that is no executable gets the same error as a PE file without resources; only the
  // missing file is told apart.
  EXPECT_EQ(GetFileVersionInfoSizeA(text.c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  const std::string missing = TempPath("no-such-file");
  EXPECT_EQ(GetFileVersionInfoSizeA(missing.c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(LocaleInfo, NativeLanguageNamesInTheAnsiCodePage) {
  char buffer[64];
  // LOCALE_USE_CP_ACP asks for the system's ANSI code page in place of the locale's own, which is
  // why the Chinese name below is also expected in 932.
  ASSERT_GT(GetLocaleInfoA(0x0411, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, buffer,
                           sizeof buffer), 0);
  EXPECT_EQ(Hex(buffer), "93fa967b8cea");
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, buffer,
                           sizeof buffer), 8);
  EXPECT_STREQ(buffer, "English");
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, nullptr, 0), 8)
      << "the size needed, NUL included";
  SetLastError(0);
  // Three bytes cannot hold the 8 that "English" needs: the answer is 0 with an error, not a
  // shortened name.
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, buffer, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoA(0x0804, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, buffer,
                           sizeof buffer) > 0, true);
  const std::string chinese = Hex(buffer);
  EXPECT_EQ(chinese.substr(0, 8), "928695b6") << "中文 in code page 932";
}

}  // namespace
