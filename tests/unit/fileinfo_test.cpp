// The file services and the version-resource readers over files built by the tests.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "fileinfo/file_header.h"
#include "fileinfo/version_info.h"
#include "tests/support/exe_builder.h"
#include "tests/support/file_times.h"
#include "tests/support/test_files.h"

namespace {

// Checks the file services and version readers against files whose every header field is known,
// because the tests build them. Layouts become bytes through the builders, Write puts them under a
// temporary name and records it in files_, and TearDown removes what was recorded. Output
// variables are mostly preset to odd values, which tells results that are cleared on failure from
// those left alone. The last test ties the parts together: one survey call must agree with the
// separate calls for existence, kind, information and version numbers.
class FileInfo : public ::testing::Test {
 protected:
  void TearDown() override {
    // The list can hold a folder as well as files, since the existence test adds one.
    for (const std::string& f : files_) RemovePath(f);
  }
  std::string Write(const std::string& bytes, const char* extension = ".dll") {
    std::string path = TempPath("fileinfo") + extension;
    WriteFileBytes(path, bytes);
    files_.push_back(path);
    return path;
  }
  // Puts the layout into a PE file as its single version resource, under language 0x0409. The
  // checksum stays at the default of PeLayout, which the record test relies on.
  std::string Dll(const VersionBlockFields& layout, uint32_t stamp = 0x3B7D8410) {
    PeLayout pe;
    pe.timeStamp = stamp;
    pe.versions = {{0x0409, BuildVersionBlock(layout)}};
    return Write(BuildPe(pe));
  }
  // Comments, ProductName and LegalCopyright are left out on purpose of the lookups that must
  // fail; adding one here breaks FixedVersionTranslationAndTexts.
  static VersionBlockFields VersionFields(const std::string& fileVersion) {
    VersionBlockFields layout;
    layout.tables.push_back({"040904b0",
                           {{"CompanyName", "Veltran Corporation"},
                            {"FileDescription", "Sample driver"},
                            {"FileVersion", fileVersion},
                            {"ProductVersion", "5.0"}}});
    return layout;
  }

  std::vector<std::string> files_;
};

// A new-header offset that is negative as a signed number.
const uint32_t kMinusEight = static_cast<uint32_t>(-8);

TEST_F(FileInfo, ExecutableKindsFromTheHeader) {
  struct Case {
    const char* what;
    std::string bytes;
    // -1 for no usable executable, 0 for plain MS-DOS, 1 for NE, 2 for LE and 3 for PE.
    int kind;
  };
  std::string le = DosHeader(0x80);
  Put16(le, 0x80, 0x454C);  // "LE"
  Put32(le, 0xC0, 0);
  // The MS-DOS header takes 0x40 bytes, so 0x40 more zeros put the "NE" signature at 0x80, the
  // offset the header names.
  std::string ne = DosHeader(0x80);
  ne += std::string(0x40, '\0') + "NE" + std::string(0x40, '\0');
  // An MZ file too short for its headers, or with a new-header offset past its end, still counts
  // as MS-DOS. An offset that is negative as a signed number gives -1 instead. Signatures are
  // given with an explicit length where their NULs must reach the file.
  const Case cases[] = {
      {"text", "plain text, no header\n", -1},
      {"empty", "", -1},
      {"one byte", "M", -1},
      {"MZ alone", "MZ", 0},
      {"shorter than its headers", "MZ" + std::string(0x20, '\x7F'), 0},
      {"MS-DOS program", DosHeader(0x40, std::string(64, '\x90')), 0},
      {"new header past the end", DosHeader(0x100000), 0},
      {"negative new-header offset", DosHeader(kMinusEight, "PE\0\0"), -1},
      {"LE", le, 2},
      {"NE", ne, 1},
      {"PE", BuildPe(PeLayout()), 3},
      {"PE signature, file cut after it", DosHeader(0x40, std::string("PE\0\0", 4)), 3},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.bytes);
    EXPECT_EQ(GetExecutableKind(path.c_str()), c.kind) << c.what;
    uint32_t stamp = 77, checksum = 77;
    // Kind 3 needs just the signature, but the stamp and checksum need the headers behind it. The
    // cut file is 0x40 + 4 = 68 bytes long, so the size test sorts it with the files for which
    // both calls must fail.
    const bool pe = c.kind == 3 && c.bytes.size() > 0x100;
    EXPECT_EQ(GetLinkTimeStamp(path.c_str(), &stamp), pe ? 1 : 0) << c.what;
    EXPECT_EQ(GetExecutableChecksum(path.c_str(), &checksum), pe ? 1 : 0) << c.what;
    if (!pe) {
      EXPECT_EQ(stamp, 77u) << c.what << ": written only on success";
      EXPECT_EQ(checksum, 77u) << c.what;
    }
  }
  EXPECT_EQ(GetExecutableKind(TempPath("missing").c_str()), -1);
}

TEST_F(FileInfo, LinkTimeStampAndChecksumOfAPeFile) {
  PeLayout pe;
  pe.timeStamp = 0x5F1E2D3C;
  pe.checksum = 0x000ABCDE;
  // The optional headers of 32-bit and 64-bit files differ in layout, yet the checksum lies at the
  // same offset in both, so one reader has to serve the two.
  for (bool pe64 : {false, true}) {
    pe.pe64 = pe64;
    const std::string path = Write(BuildPe(pe));
    uint32_t stamp = 0, checksum = 0;
    EXPECT_EQ(GetLinkTimeStamp(path.c_str(), &stamp), 1);
    EXPECT_EQ(stamp, 0x5F1E2D3Cu);
    EXPECT_EQ(GetExecutableChecksum(path.c_str(), &checksum), 1);
    EXPECT_EQ(checksum, 0x000ABCDEu);
  }
}

TEST_F(FileInfo, ExistenceSizeAndFolders) {
  const std::string path = Write(std::string(1234, 'x'), ".txt");
  const std::string dir = MakeTempDir("fileinfo-dir");
  // Recorded like a file, so that TearDown removes the folder too.
  files_.push_back(dir);
  EXPECT_EQ(FileExists(path.c_str()), 1);
  EXPECT_EQ(PathExists(path.c_str()), 1);
  EXPECT_EQ(FileExists(dir.c_str()), 0) << "a folder cannot be opened";
  EXPECT_EQ(PathExists(dir.c_str()), 1);
  uint32_t size = 99;
  EXPECT_EQ(GetFileByteSize(path.c_str(), &size), 1);
  EXPECT_EQ(size, 1234u);
  // The variable still holds 1234 from the call before, so the 0 below shows that a failure
  // overwrites it.
  EXPECT_EQ(GetFileByteSize(dir.c_str(), &size), 0);
  EXPECT_EQ(size, 0u) << "set to 0 first";
  EXPECT_EQ(FileExists(TempPath("missing").c_str()), 0);
  EXPECT_EQ(PathExists(TempPath("missing").c_str()), 0);
}

TEST_F(FileInfo, LastWriteTimeAsLocalMsDosFields) {
  const std::string path = Write("x", ".txt");
  // 2024-03-05 10:30:59 in local time is what the fields give back, seconds made even.
  struct tm local = {};
  // The year counts from 1900 and the month from 0, so 124 and 2 stand for March 2024.
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 10;
  local.tm_min = 30;
  local.tm_sec = 59;
  // A negative value lets mktime work out whether daylight saving time applies; a fixed 0 or 1
  // could shift the hour in some time zones.
  local.tm_isdst = -1;
  // MS-DOS times store seconds halved: 59 becomes 29 and is read back as 58.
  ASSERT_TRUE(SetLastWriteSeconds(path, static_cast<int64_t>(mktime(&local))));
  int y, mo, d, h, mi, s;
  ASSERT_EQ(GetLastWriteTime(path.c_str(), &y, &mo, &d, &h, &mi, &s), 1);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2024, 3, 5, 10, 30, 58}));

  // 1970 has no MS-DOS date: no time at all rather than a wrong one.
  ASSERT_TRUE(SetLastWriteSeconds(path, 86400 * 3));
  // Reset to 7 because the variables still hold the 2024 date, and the zeros expected below must
  // come from this call.
  y = mo = d = h = mi = s = 7;
  EXPECT_EQ(GetLastWriteTime(path.c_str(), &y, &mo, &d, &h, &mi, &s), 0);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({0, 0, 0, 0, 0, 0}));
  // One block of memory serves as 11 buffers of 8 bytes, the one for text i starting at 8 * i.
  std::vector<char> texts(11 * 8);
  FileInformation info;
  for (int i = 0; i < 11; ++i) info.texts[i] = TextDestination{&texts[8 * i], 8};
  // The size is the one flag left: the write time has no MS-DOS form, and a text file has neither
  // version data nor PE headers.
  EXPECT_EQ(GetFileInformation(path.c_str(), &info), static_cast<int>(kInfoSize));
  EXPECT_EQ(info.year, 0);
}

TEST_F(FileInfo, FixedVersionTranslationAndTexts) {
  const std::string path = Dll(VersionFields("5.00.2195.1620"));
  int a, b, c, d;
  EXPECT_EQ(GetFixedFileVersion(path.c_str(), &a, &b, &c, &d), 1);
  // These come from the binary record, not from the FileVersion text, which says 5.00.2195.1620 in
  // the same file. GetFileVersionNumbers is the call that reads the text.
  EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 4}));
  uint16_t language = 0, codePage = 0;
  EXPECT_EQ(GetVersionTranslation(path.c_str(), &language, &codePage), 1);
  // The decimal forms of 0x0409 and 0x04B0.
  EXPECT_EQ(language, 1033);
  EXPECT_EQ(codePage, 1200);
  char text[64];
  EXPECT_EQ(GetVersionCompanyName(path.c_str(), text, sizeof text), 1);
  EXPECT_STREQ(text, "Veltran Corporation");
  EXPECT_EQ(GetVersionFileDescription(path.c_str(), text, sizeof text), 1);
  EXPECT_STREQ(text, "Sample driver");
  // Fills the buffer so that the failing lookups below can be seen to leave it alone.
  memset(text, 'Z', sizeof text);
  EXPECT_EQ(GetVersionComments(path.c_str(), text, sizeof text), 0);
  EXPECT_EQ(GetVersionProductName(path.c_str(), text, sizeof text), 0);
  EXPECT_EQ(GetVersionLegalCopyright(path.c_str(), text, sizeof text), 0);
  EXPECT_EQ(text[0], 'Z') << "the buffer is written only on success";

  // Seven characters and the NUL fill it exactly.
  char small[8];
  EXPECT_EQ(GetVersionCompanyName(path.c_str(), small, sizeof small), 1);
  EXPECT_STREQ(small, "Veltran") << "cut to capacity - 1 and terminated";
}

TEST_F(FileInfo, FileVersionTextReadAsFourNumbers) {
  struct Case {
    const char* text;
    std::vector<int> numbers;
  };
  // Only dots separate the numbers, so "4, 0, 0, 950" yields 4 and then zeros. Blanks and a sign
  // may precede a number, and what follows its digits is skipped up to the next dot. Numbers too
  // large for an int stop at INT_MAX or INT_MIN, a fifth is dropped and missing ones are 0.
  const Case cases[] = {
      {"5.00.2195.1620", {5, 0, 2195, 1620}},
      {"4.10", {4, 10, 0, 0}},
      {"4, 0, 0, 950", {4, 0, 0, 0}},
      {" 6.+1. -2 .3x", {6, 1, -2, 3}},
      {"99999999999.1.2.3", {INT_MAX, 1, 2, 3}},
      {"-99999999999.7", {INT_MIN, 7, 0, 0}},
      {"1.2.3.4.5", {1, 2, 3, 4}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string path = Dll(VersionFields(c.text));
    // The nines show that numbers absent from the text are set to 0. An empty text still answers
    // 1, because the FileVersion entry exists.
    int n[4] = {9, 9, 9, 9};
    EXPECT_EQ(GetFileVersionNumbers(path.c_str(), &n[0], &n[1], &n[2], &n[3]), 1) << c.text;
    EXPECT_EQ(std::vector<int>(n, n + 4), c.numbers) << c.text;
  }
}

TEST_F(FileInfo, TranslationFallbacks) {
  struct Case {
    const char* what;
    const char* table;
    bool withTranslation;
    std::vector<uint8_t> translation;
    // Also tells whether the language and code page are a find: in the row that fails they are
    // still written, as 1033 and 0.
    int found;
    uint16_t language, codePage;
  };
  // Without a usable Translation the pair follows from the name of an English table: 040904b0
  // gives 1200, 040904e4 gives 1252 and 04090000 gives 0. A table in another language is not
  // looked for. An entry takes 4 bytes, so 2 bytes fall back to the table name; from the 8 bytes
  // the first entry, 0x0411 and 0x04B0, gives 1041 and 1200.
  const Case cases[] = {
      {"040904b0 without Translation", "040904b0", false, {}, 1, 1033, 1200},
      {"040904e4 without Translation", "040904e4", false, {}, 1, 1033, 1252},
      {"04090000 without Translation", "04090000", false, {}, 1, 1033, 0},
      {"another table, no Translation", "041104b0", false, {}, 0, 1033, 0},
      {"a Translation of 2 bytes counts as missing", "040904b0", true, {0x11, 0x04}, 1, 1033,
       1200},
      {"the first of two entries", "041104b0", true, {0x11, 0x04, 0xB0, 0x04, 9, 4, 0xB0, 4},
       1, 1041, 1200},
  };
  for (const Case& c : cases) {
    VersionBlockFields layout;
    layout.tables.push_back({c.table, {{"FileVersion", "1.0"}, {"Comments", "c"}}});
    layout.withTranslation = c.withTranslation;
    layout.translation = c.translation;
    const std::string path = Dll(layout);
    // Preset to 7, which no row expects, so a value left unwritten would show.
    uint16_t language = 7, codePage = 7;
    EXPECT_EQ(GetVersionTranslation(path.c_str(), &language, &codePage), c.found) << c.what;
    EXPECT_EQ(language, c.language) << c.what;
    EXPECT_EQ(codePage, c.codePage) << c.what;
  }
}

TEST_F(FileInfo, FilesWithoutVersionDataAnswerNothing) {
  std::string dos = DosHeader(0x40, std::string(64, '\x90'));
  for (const std::string& path :
       {Write("text\n", ".txt"), Write(dos, ".exe"), Write(BuildPe(PeLayout()))}) {
    int a = 5, b = 5, c = 5, d = 5;
    EXPECT_EQ(GetFixedFileVersion(path.c_str(), &a, &b, &c, &d), 0);
    EXPECT_EQ(a + b + c + d, 0) << "set to 0 first";
    EXPECT_EQ(GetFileVersionNumbers(path.c_str(), &a, &b, &c, &d), 0);
    uint16_t l = 5, p = 5;
    EXPECT_EQ(GetVersionTranslation(path.c_str(), &l, &p), 0);
    EXPECT_EQ(l + p, 0);
    std::vector<char> texts(11 * 4);
    FileInformation info;
    for (int i = 0; i < 11; ++i) info.texts[i] = TextDestination{&texts[4 * i], 4};
    int flags = GetFileInformation(path.c_str(), &info);
    // Masks out what a file can have without version data. Any bit that remains would claim a
    // version, a translation or a text that is not there.
    EXPECT_EQ(flags & ~(kInfoLastWrite | kInfoSize | kInfoChecksum | kInfoLinkTimeStamp), 0);
  }
  // A path the 261-byte path buffer would cut names no file.
  const std::string dll = Dll(VersionFields("1.0"));
  // The loop inserts letters before ".dll" until the path has 261 characters, one more than a
  // 261-byte buffer holds beside its NUL. The extension stays intact, so the length is what sets
  // this path apart.
  std::string longPath = dll;
  while (longPath.size() <= 260) longPath.insert(longPath.size() - 4, "x");
  int a, b, c, d;
  EXPECT_EQ(GetFixedFileVersion(longPath.c_str(), &a, &b, &c, &d), 0);
}

TEST_F(FileInfo, GetFileInformationRecordAndFlags) {
  VersionBlockFields layout;
  // Comments and FileDescription are present but empty, and LegalTrademarks is missing altogether:
  // the checks below treat these as different cases.
  layout.tables.push_back({"040904b0",
                         {{"Comments", ""},
                          {"CompanyName", "Veltran"},
                          {"FileDescription", ""},
                          {"FileVersion", "1.2.3.4"},
                          {"InternalName", "sample"},
                          {"LegalCopyright", "(c) Veltran"},
                          {"ProductName", "Kelvoran"},
                          {"ProductVersion", "5.6"},
                          {"SpecialBuild", "special"}}});
  const std::string path = Dll(layout, 0x12345678);
  // The Q filler tells a text that was copied as empty from a buffer that was never touched.
  std::vector<std::vector<char>> buffers(11, std::vector<char>(32, 'Q'));
  FileInformation info;
  for (int i = 0; i < 11; ++i) info.texts[i] = TextDestination{buffers[i].data(), 32};
  const int flags = GetFileInformation(path.c_str(), &info);
  // FileDescription keeps its flag although it is empty, while the equally empty Comments loses
  // its own, so a flag does not always mean a text with characters in it.
  const int want = kInfoLastWrite | kInfoFileVersion | kInfoProductVersion |
                   kInfoFileVersionText | kInfoProductVersionText | kInfoTranslation | kInfoSize |
                   kInfoChecksum | kInfoLinkTimeStamp | kInfoCompanyName | kInfoProductName |
                   kInfoLegalCopyright | kInfoFileDescription | kInfoInternalName |
                   kInfoSpecialBuild;
  EXPECT_EQ(flags, want) << std::hex << flags;
  EXPECT_EQ(info.fileMajor * 1000 + info.fileMinor * 100 + info.fileBuild * 10 + info.fileRevision,
            1234);
  EXPECT_EQ(info.productMajor, 5);
  EXPECT_EQ(info.language, 1033);
  EXPECT_EQ(info.codePage, 1200);
  EXPECT_EQ(info.linkTimeStamp, 0x12345678u);
  // Dll sets no checksum, so this is the value PeLayout starts with; changing that default changes
  // this line.
  EXPECT_EQ(info.checksum, 0x0001F2A3u);
  EXPECT_EQ(info.size, static_cast<uint32_t>(ReadFileBytes(path).size()));
  EXPECT_STREQ(buffers[0].data(), "") << "an empty Comments is copied, without its flag";
  EXPECT_STREQ(buffers[1].data(), "Veltran");
  // FileDescription, copied as an empty string over the filler.
  EXPECT_STREQ(buffers[4].data(), "");
  EXPECT_EQ(buffers[6][0], 'Q') << "LegalTrademarks is absent: its buffer is left alone";
  EXPECT_STREQ(buffers[8].data(), "special");

  // A capacity of 4 leaves room for three characters and the NUL. The other destinations still
  // point at their buffers and are filled again.
  info.texts[1] = TextDestination{buffers[1].data(), 4};
  GetFileInformation(path.c_str(), &info);
  EXPECT_STREQ(buffers[1].data(), "Vel");
}

TEST_F(FileInfo, SurveyAnswersAsTheFourCallsDo) {
  VersionBlockFields empty;
  empty.tables.push_back({"040904b0", {{"FileVersion", ""}, {"CompanyName", "c"}}});
  // Covers the ways the answers can part: full version data, an empty FileVersion, PE without
  // resources, NE with an 8-bit block, a negative header offset, plain MS-DOS, text and a missing
  // file.
  std::vector<std::string> paths = {
      Dll(VersionFields("5.00.2195.1620")), Dll(empty), Write(BuildPe(PeLayout())),
      Write(BuildNe(BuildVersionBlock(VersionFields("3.10"), false)), ".exe"),
      Write(DosHeader(kMinusEight), ".exe"), Write(DosHeader(0x40, std::string(64, 'x')), ".exe"),
      Write("text", ".txt"), TempPath("missing")};
  for (const std::string& path : paths) {
    const char* p = path.c_str();
    // Both sets start zeroed and equal, so a byte written by just one of the two calls shows up
    // when they are compared whole.
    std::vector<std::vector<char>> a(11, std::vector<char>(16, 0)), b = a;
    FileInformation one, two;
    for (int i = 0; i < 11; ++i) {
      one.texts[i] = TextDestination{a[i].data(), 16};
      two.texts[i] = TextDestination{b[i].data(), 16};
    }
    FileSurvey survey;
    SurveyFile(p, &one, &survey);
    EXPECT_EQ(survey.exists, FileExists(p) == 1) << path;
    EXPECT_EQ(survey.kind, GetExecutableKind(p)) << path;
    EXPECT_EQ(survey.flags, GetFileInformation(p, &two)) << path;
    // Stops before the texts member, whose pointers differ by design; the buffers they point to
    // are compared in the next check.
    EXPECT_EQ(memcmp(&one, &two, offsetof(FileInformation, texts)), 0) << path;
    EXPECT_EQ(a, b) << path;
    // Zeros are what the survey must report when the separate call finds no version text.
    int n[4] = {0, 0, 0, 0};
    EXPECT_EQ(survey.hasNumbers, GetFileVersionNumbers(p, &n[0], &n[1], &n[2], &n[3]) == 1)
        << path;
    EXPECT_EQ(std::vector<int>(survey.numbers, survey.numbers + 4), std::vector<int>(n, n + 4))
        << path;
  }
}

}  // namespace
