// The path, environment and INI calls on Japanese names whose second bytes in code page
// 932 are '\', '|' or a letter: the answers recorded from the system under Wine, asserted
// on both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "osquery/session.h"
#include "tav/platform.h"
#include "tav/win32_path.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"
#include "tests/support/windows_tree.h"
#include "textcodec/path_macros.h"

namespace {

// Code page 932 bytes: the second byte of each is '\' (5C), '|' (7C) or a letter.
#define HYO "\x95\x5C"  // 表
// Escapes are read before neighbouring literals are joined, so HYO "a.txt" keeps the byte 5C apart
// from the letter a. In one literal, \x5Ca would be read as a single escape.
#define SO "\x83\x5C"   // ソ
#define NOU "\x94\x5C"  // 能
#define YO "\x97\x5C"   // 予
#define JU "\x8F\x5C"   // 十
#define PO "\x83\x7C"   // ポ
#define DI "\x83\x61"   // ヂ
#define TSU "\x83\x63"  // ツ
#define A "\x83\x41"    // ア: ヂ with its second byte in capitals
#define DU "\x83\x64"   // ヅ
#define CHI "\x83\x60"  // チ
#define JI "\x8E\xA6"   // 示
#define FW_A "\x82\x81"  // ａ (full width)
#define FW_B "\x82\x82"  // ｂ
// The capitals' second bytes 60 and 61 lie 21 hex below the small letters' 81 and 82, not 20 as in
// ASCII, so an ASCII fold of single bytes does not pair them.
#define FW_CA "\x82\x60"  // Ａ
#define FW_CB "\x82\x61"  // Ｂ

TEST(JapaneseWalk, SeparatorsAreCharactersNotSecondBytes) {
  // The bytes are 43 3A 5C 95 5C: the separator is at index 2, and the 5C at index 4 is half of
  // HYO. A byte search from the end would answer 4.
  EXPECT_EQ(win32path::LastSeparator("C:\\" HYO), 2u);
  EXPECT_FALSE(win32path::EndsWithSeparator("C:\\" SO));
  EXPECT_TRUE(win32path::EndsWithSeparator("C:\\" SO "\\"));
  EXPECT_EQ(win32path::FolderOf("C:\\" HYO "\\" SO ".dll"), "C:\\" HYO "\\");
  EXPECT_EQ(win32path::LastComponent("C:\\" HYO "\\" SO), SO);
  // Two separators in a row give no empty component, and '/' separates just as '\' does.
  EXPECT_EQ(win32path::Components("C:\\" NOU "\\\\" YO "/x"),
            (std::vector<std::string>{"C:", NOU, YO, "x"}));
  // Two real separators follow 8F 5C; they go, and the 5C of JU stays. The 3 is a least length: it
  // keeps the root's own separator in the next check.
  EXPECT_EQ(win32path::WithoutTrailingSeparators("C:\\" JU "\\\\", 3), "C:\\" JU);
  EXPECT_EQ(win32path::WithoutTrailingSeparators("C:\\\\", 3), "C:\\");
  EXPECT_EQ(win32path::Join("C:\\" SO, PO), "C:\\" SO "\\" PO);
  // The bytes are 83 7C 7C: index 1 is the second half of PO, so the first real '|' is at index 2.
  EXPECT_EQ(win32path::FindChar(PO "|", "|"), 2u);
  EXPECT_TRUE(win32path::SameName("Key" DI, "kEY" DI));
  // Folding byte by byte would turn 83 61 into 83 41 and call these two equal.
  EXPECT_FALSE(win32path::SameName(DI, A));
}

// ----- ExpandEnvironmentStringsA counts characters, as the system under Wine answers

TEST(JapaneseExpand, AnswersCharactersAndCutsAtWholeCharacters) {
  SavedEnv saved{"TavJpXV", "TavJpXA"};
  // Two characters of two bytes each: the text takes 5 bytes with its NUL, while the call answers
  // 3, the characters and the NUL.
  SetEnv("TavJpXV", HYO JI);
  SetEnv("TavJpXA", "a" HYO "b");
  struct Case {
    const char* source;
    DWORD size;
    // For one source the answer is the same at every size, so comparing it with the size does not
    // show a cut: with 4 bytes the call answers 3, yet the NUL is missing and the last error is
    // set.
    DWORD answer;
    std::string written;  // the bytes that differ from the buffer's filling
    bool complete;        // no ERROR_INSUFFICIENT_BUFFER
  } cases[] = {
      {"%TavJpXV%", 0, 3, "", false},
      {"%TavJpXV%", 1, 3, std::string("\0", 1), false},
      {"%TavJpXV%", 2, 3, HYO, false},
      {"%TavJpXV%", 3, 3, HYO, false},  // 示 does not fit and no NUL is written
      {"%TavJpXV%", 4, 3, HYO JI, false},
      {"%TavJpXV%", 5, 3, std::string(HYO JI "\0", 5), true},
      {"%TavJpXA%", 2, 4, std::string("a\0", 2), false},
      {"%TavJpXA%", 3, 4, "a" HYO, false},
      {"%TavJpXA%", 4, 4, "a" HYO "b", false},
      {"%TavJpXA%", 5, 4, std::string("a" HYO "b\0", 5), true},
      {"x%TavJpXV%y", 5, 5, "x" HYO JI, false},
      {"x%TavJpXV%y", 7, 5, std::string("x" HYO JI "y\0", 7), true},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // 'Z' is in none of the expected texts, so the first one left marks where writing ended.
    // strlen would not do, as several cut texts have no NUL.
    memset(buffer, 'Z', sizeof buffer);
    SetLastError(0);
    // Size 0 goes with a null buffer, the form that only asks for the length.
    EXPECT_EQ(ExpandEnvironmentStringsA(c.source, c.size ? buffer : nullptr, c.size), c.answer)
        << c.source << " " << c.size;
    EXPECT_EQ(GetLastError(), c.complete ? 0u : static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER))
        << c.source << " " << c.size;
    size_t n = 0;
    while (n < sizeof buffer && buffer[n] != 'Z') ++n;
    EXPECT_EQ(std::string(buffer, n), c.written) << c.source << " " << c.size;
  }
}

TEST(JapaneseExpand, CallersTakeTheTextInTheBuffer) {
  SavedEnv saved{"TavJpXV"};
  SetEnv("TavJpXV", HYO JI);
  std::string text;
  // The result is 6 bytes but 4 characters, so a caller that took the answered count as a byte
  // length would lose the end of the text.
  ASSERT_TRUE(ExpandEnvironmentText("<%TavJpXV%>", &text));
  EXPECT_EQ(text, "<" HYO JI ">");
  EXPECT_EQ(ExpandMacros("$(ENV_TavJpXV)\\" SO), HYO JI "\\" SO);
  // 140 double-byte characters: more bytes than MAX_PATH, fewer characters.
  std::string longValue;
  // That is 280 bytes against a MAX_PATH of 260, but only 141 characters with the NUL, so the
  // answer alone would suggest that a buffer of MAX_PATH bytes was enough.
  for (int i = 0; i < 140; ++i) longValue += HYO;
  SetEnv("TavJpXV", longValue);
  ASSERT_TRUE(ExpandEnvironmentText("%TavJpXV%", &text));
  EXPECT_EQ(text, longValue);
}

// ----- GetTempPathA: the full path of TMP, walked by characters

TEST(JapaneseTempPath, FullPathsOfCodePageTexts) {
  SavedEnv saved{"TMP", "TEMP", "USERPROFILE"};
  // GetTempPathA tries TMP, TEMP and USERPROFILE in turn. With the last two unset, neither can
  // stand in for TMP.
  UnsetEnv("TEMP");
  UnsetEnv("USERPROFILE");
  const struct {
    const char* tmp;
    // The answer ends in one separator whether or not TMP had one.
    const char* answer;
  } cases[] = {
      {"C:\\" NOU "\\" YO "\\x", "C:\\" NOU "\\" YO "\\x\\"},
      {"C:\\" SO "\\", "C:\\" SO "\\"},
      {"C:\\" HYO "..\\b", "C:\\" HYO ".\\b\\"},  // one dot goes from a folder's name
      {"C:\\" HYO "\\..\\b", "C:\\b\\"},
      {"C:\\" HYO "\\.\\" JU, "C:\\" HYO "\\" JU "\\"},
      {"C:\\" JU "\\" PO "\\\\" DI, "C:\\" JU "\\" PO "\\" DI "\\"},
      {"C:/" HYO "/" SO, "C:\\" HYO "\\" SO "\\"},
      {"C:" HYO, "C:\\" HYO "\\"},
      {"C:\\b\\" HYO "..", "C:\\b\\" HYO "\\"},  // every dot from the last name
      {"C:\\a. .\\b", "C:\\a. \\b\\"},
  };
  for (const auto& c : cases) {
    SetEnv("TMP", c.tmp);
    char buffer[MAX_PATH + 1] = {0};
    const DWORD n = GetTempPathA(sizeof buffer, buffer);
    // An answer that is not below the buffer size is a needed length, not a written one. Taking 0
    // then keeps the read inside the buffer, and the check fails because no expected answer is
    // empty.
    EXPECT_EQ(std::string(buffer, n < sizeof buffer ? n : 0), c.answer) << c.tmp;
  }
}

// ----- GetVolumeInformationA: a name is not a folder

TEST(JapaneseVolume, ANameWhoseLastByteIs5CIsAnInvalidRoot) {
  // The same name gets one error without a real final separator and another with it. A test of the
  // last byte alone would see 5C both times and could not tell them apart.
  const struct {
    const char* root;
    DWORD error;
  } cases[] = {
      {"C:\\" HYO, ERROR_INVALID_NAME},  {"C:\\" HYO "\\", ERROR_DIR_NOT_ROOT},
      {"C:\\" SO, ERROR_INVALID_NAME},   {"C:\\" SO "\\", ERROR_DIR_NOT_ROOT},
      {"C:\\" NOU, ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    char name[64], system[64];
    DWORD serial = 0, longest = 0, flags = 0;
    SetLastError(0);
    EXPECT_FALSE(GetVolumeInformationA(c.root, name, sizeof name, &serial, &longest, &flags,
                                       system, sizeof system))
        << c.root;
    EXPECT_EQ(GetLastError(), c.error) << c.root;
  }
}

// ----- INI names: only the single-byte letters fold

TEST(JapaneseProfile, DoubleByteNamesCompareExactly) {
  Win32Folder folder;
  // Section DI stands before section A, so folding 61 to 41 would reach DI first and answer "dji"
  // when A is asked for in A.
  folder.Put("names.ini",
             "[" DI "]\r\n" DI "=dji\r\n" TSU "=tsu\r\n"
             "[" FW_A "]\r\n" FW_B "=fw\r\n"
             "[abc]\r\nDef=ascii\r\n"
             "[" HYO "]\r\n" SO "=so\r\n"
             "[" A "]\r\n" A "=a\r\n");
  const std::string file = folder.Win32("names.ini");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {A, A, "a"},          {DI, DI, "dji"},       {DI, TSU, "tsu"},    {DI, DU, "none"},
      {CHI, DI, "none"},    {FW_A, FW_B, "fw"},    {FW_CA, FW_CB, "none"},
      {"ABC", "DEF", "ascii"}, {HYO, SO, "so"},    {TSU, TSU, "none"},
  };
  // "none" is the default handed to the call, so a row with that value expects the section or key
  // not to be found. TSU, for one, is a key under DI but not a section.
  for (const auto& c : cases) {
    char buffer[64];
    GetPrivateProfileStringA(c.section, c.key, "none", buffer, sizeof buffer, file.c_str());
    EXPECT_STREQ(buffer, c.value) << c.section << "/" << c.key;
  }
}

TEST(JapaneseProfile, ABareNameWhoseSecondByteIs5CIsInTheWindowsFolder) {
  FixtureWindowsTree windows;
  windows.Put(HYO ".ini", "[M]\r\nK=in windows\r\n");
  char buffer[64];
  // A name without a folder is looked up in the Windows folder; reading its 5C as a separator
  // would give it a folder. The answer 10 is the length of "in windows" without the NUL.
  EXPECT_EQ(GetPrivateProfileStringA("M", "K", "none", buffer, sizeof buffer, HYO ".ini"), 10u);
  EXPECT_STREQ(buffer, "in windows");
}

// ----- FindFirstFileA and GetFileAttributesA

class JapaneseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made first because in.txt goes into it. Two of the files also begin with the folder's name,
    // which the patterns must keep apart.
    folder_.MakeFolder(HYO);
    for (const char* name : {HYO ".txt", SO "\x83\x74\x83\x67.txt", HYO "a.txt",
                             HYO "\\in.txt", DI ".txt"})
      folder_.Put(name, "x");
  }
  // The names found, sorted; or the error.
  std::vector<std::string> Find(const std::string& relative, DWORD* error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // Cleared before the search and read straight after it, before another call can change it. A
    // search that succeeds reports 0.
    SetLastError(0);
    HANDLE h = FindFirstFileA(folder_.Win32(relative).c_str(), &data);
    *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      // A Windows file name cannot contain '/', so the added one marks a folder without being
      // mistaken for part of the name.
      names.push_back(std::string(data.cFileName) +
                      ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
    } while (FindNextFileA(h, &data));
    FindClose(h);
    // The order of a search depends on the file system, so both the found and the expected names
    // are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  Win32Folder folder_;
};

TEST_F(JapaneseFiles, FindSplitsAtTheLastSeparatorCharacter) {
  // Split by bytes, HYO "*" would search for "*" in a folder named by the lone byte 95. Split by
  // characters it finds the folder and the two files that begin with HYO, but not in.txt inside
  // the folder.
  const struct {
    const char* pattern;
    std::vector<std::string> names;
    DWORD error;
  } cases[] = {
      {HYO ".txt", {HYO ".txt"}, 0},
      {SO "\x83\x74\x83\x67.txt", {SO "\x83\x74\x83\x67.txt"}, 0},
      {HYO "*", {HYO "/", HYO ".txt", HYO "a.txt"}, 0},
      {HYO "\\*", {"./", "../", "in.txt"}, 0},
      {HYO, {HYO "/"}, 0},
      {HYO "\\", {}, ERROR_FILE_NOT_FOUND},
      {CHI ".txt", {}, ERROR_FILE_NOT_FOUND},
      {A ".txt", {}, ERROR_FILE_NOT_FOUND},  // ヂ.txt with its second byte in capitals
      {DI ".TXT", {DI ".txt"}, 0},
      {HYO ".TXT", {HYO ".txt"}, 0},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    std::vector<std::string> names = c.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Find(c.pattern, &error), names) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
}

TEST_F(JapaneseFiles, AttributesOfAFolderWhoseLastByteIs5C) {
  EXPECT_EQ(GetFileAttributesA(folder_.Win32(HYO).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA(folder_.Win32(HYO "\\").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  SetLastError(0);
  // The file itself exists, so it is the real separator after its name that makes the path fail.
  EXPECT_EQ(GetFileAttributesA(folder_.Win32(HYO ".txt\\").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
