// File, environment and folder calls with their Win32 meaning: the same assertions on the
// system under Wine and on our own layer, over fixtures reached by Win32 paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

namespace {

// Gives each test a folder with data.bin, whose ten digits equal their own offsets, so the text
// read shows the file position. Sub is made before the file inside it.
class FileCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(folder_.Host("data.bin"), "0123456789");
    MakeDir(folder_.Host("Sub"));
    WriteFileBytes(folder_.Host("Sub\\Inner.txt"), "inner");
  }
  static void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }
  Win32Folder folder_;
};

// A result and its error as one value, so that a single comparison covers both. The error is 0
// after a success.
struct Attr {
  DWORD value;
  DWORD error;  // the last error when the call failed
  bool operator==(const Attr& o) const { return value == o.value && error == o.error; }
};
// Lets a failed comparison print both parts. The switch to hex stays on in the stream, so it is
// set back to decimal for the error code.
std::ostream& operator<<(std::ostream& os, const Attr& a) {
  return os << "{0x" << std::hex << a.value << ", error " << std::dec << a.error << "}";
}

// The last error is cleared first and read only after a failure, since a successful call need not
// set it.
Attr Attributes(const std::string& path) {
  SetLastError(0);
  DWORD v = GetFileAttributesA(path.c_str());
  return Attr{v, v == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0};
}

TEST_F(FileCalls, AttributesFindComponentsWithoutRegardToCaseOrSeparator) {
  const Attr file{FILE_ATTRIBUTE_ARCHIVE, 0};
  const Attr dir{FILE_ATTRIBUTE_DIRECTORY, 0};
  // The error tells where the lookup stopped. If only the last part is missing it is
  // ERROR_FILE_NOT_FOUND; if an earlier part is missing, or is a file as in data.bin\x, it is
  // ERROR_PATH_NOT_FOUND. A wildcard is no valid name for this call.
  struct Case {
    const char* relative;
    Attr expected;
  } cases[] = {
      {"data.bin", file},
      {"DATA.BIN", file},
      {"Sub", dir},
      {"sub\\inner.TXT", file},
      {"SUB/Inner.txt", file},
      {"Sub\\.\\Inner.txt", file},
      {"Sub\\..\\data.bin", file},
      {"Sub\\\\Inner.txt", file},
      {"missing.bin", {INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND}},
      {"Nowhere\\file.txt", {INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND}},
      {"data.bin\\x", {INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND}},
      {"da*a.bin", {INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Attributes(folder_.Win32(c.relative)), c.expected) << c.relative;
  }
  // ".." stops at the root of the drive.
  EXPECT_EQ(Attributes("C:\\..\\..\\"), dir);
  // The extra parentheses keep the macro from taking the comma inside the braces as the start of
  // another argument.
  EXPECT_EQ(Attributes(""), (Attr{INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND}));
}

// The names a search answers, in order.
std::vector<std::string> FoundNames(const std::string& pattern, DWORD* error) {
  // Runs one search to its end. The error then says why it stopped: ERROR_NO_MORE_FILES after at
  // least one name, or the reason why the first call found nothing.
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  SetLastError(0);
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    // No search was opened, so there is no handle to close.
    return names;
  }
  // The first call has already filled in an entry, so it is stored before the next one is asked
  // for.
  do {
    names.push_back(data.cFileName);
  } while (FindNextFileA(h, &data));
  *error = GetLastError();
  // Closed only after the last error was read, since another call could replace it.
  FindClose(h);
  return names;
}

TEST_F(FileCalls, FindAnswersEveryEntryOrTheOneNamedWithoutRegardToCase) {
  // "テスト.txt": the host names it in its own characters, the ANSI calls in code page 932.
  const std::string dbcs = "\x83\x65\x83\x58\x83\x67.txt";
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the search starts.
  std::ofstream(std::filesystem::path(folder_.host()) /
                std::filesystem::u8path("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt"))
      << "dbcs";
  DWORD error = 0;
  std::vector<std::string> all = FoundNames(folder_.Win32("*"), &error);
  // The order of a search depends on the file system, so the names are sorted. They compare as
  // unsigned bytes: the dot first, then capitals, small letters and last the double-byte name that
  // starts with 0x83.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{".", "..", "Sub", "data.bin", dbcs}));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_FILES));
  // The second bytes of the double-byte name, 0x65, 0x58 and 0x67, are also the codes of e, X and
  // g. Changing case byte by byte would damage the characters, while the .TXT after them must
  // still match .txt.
  const struct {
    std::string name;
    std::vector<std::string> found;
    DWORD error;
  } cases[] = {
      {"DATA.BIN", {"data.bin"}, ERROR_NO_MORE_FILES},
      {dbcs, {dbcs}, ERROR_NO_MORE_FILES},
      {"\x83\x65\x83\x58\x83\x67.TXT", {dbcs}, ERROR_NO_MORE_FILES},
      {"missing.bin", {}, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoundNames(folder_.Win32(c.name), &error), c.found) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST_F(FileCalls, CreateFileReadsSeeksAndSizesAnExistingFile) {
  HANDLE h = CreateFileA(folder_.Win32("DATA.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts with a value no small file has, to show that the call writes the high half even when it
  // is 0.
  DWORD high = 0xDEAD;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  char buffer[16] = {0};
  DWORD read = 99;
  ASSERT_TRUE(ReadFile(h, buffer, 4, &read, nullptr));
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Four bytes were read, so two further on is 6, and the next read starts at the digit 6.
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 6u);
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
  // Sixteen bytes are asked for and only four remain; the short read still counts as a success.
  EXPECT_EQ(std::string(buffer, read), "6789");
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));  // at the end
  // Reading at the end of the file succeeds with a count of 0 and is no error.
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  SetLastError(0);
  // From 7 this would lead to -1. The move is refused and the position stays, as the next call
  // shows by asking for it with a distance of 0.
  EXPECT_EQ(SetFilePointer(h, -8, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);  // unmoved
  // With this pointer the distance is a 64-bit number whose high half is passed in here and whose
  // new high half comes back the same way.
  LONG up = 0;
  EXPECT_EQ(SetFilePointer(h, 1, &up, FILE_BEGIN), 1u);
  EXPECT_EQ(up, 0);
  FILETIME created, accessed, written;
  ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
  EXPECT_TRUE(CloseHandle(h));
  SetLastError(0);
  // The handle is no longer valid after the first close, so a second one must fail and not pass
  // quietly.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Written moments ago, and a DOS date of this century.
  WORD date = 0, time = 0;
  ASSERT_TRUE(FileTimeToDosDateTime(&written, &date, &time));
  // The year is in the top 7 bits, counted from 1980, so the value must be at least 40.
  EXPECT_GE(date >> 9, 2020 - 1980);
  FILETIME local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&written, &local));
  // Both times count 100 ns units, and the two halves are joined first so that a borrow between
  // them is not lost. The difference is the time zone's shift: a multiple of 15 minutes and at
  // most 14 hours either way.
  const int64_t shift = static_cast<int64_t>(
      ((static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime) -
      ((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime));
  EXPECT_EQ(shift % (15LL * 60 * 10000000), 0);
  EXPECT_LE(shift < 0 ? -shift : shift, 14LL * 3600 * 10000000);
}

TEST_F(FileCalls, CreateFileRefusesFoldersAndMissingFiles) {
  struct Case {
    const char* relative;
    DWORD error;
  } cases[] = {
      {"Sub", ERROR_ACCESS_DENIED},
      {"missing.bin", ERROR_FILE_NOT_FOUND},
      {"Nowhere\\x.bin", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HANDLE h = CreateFileA(folder_.Win32(c.relative).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.relative;
    EXPECT_EQ(GetLastError(), c.error) << c.relative;
    // Reached only if the call wrongly succeeded; the handle is closed so that the file does not
    // stay open.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

// A FILETIME counts 100 ns steps from 1601, so seconds are multiplied by ten million and the
// result is split into its low and high 32 bits.
FILETIME At(uint64_t secondsSince1601) {
  const uint64_t t = secondsSince1601 * 10000000;
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

TEST(FileTime, DosDateTimeCoversTheYears1980To2107) {
  struct Case {
    // The date holds the year from 1980, the month and the day in 7, 4 and 5 bits. The time holds
    // hours, minutes and half the seconds in 5, 6 and 5 bits. The third row is 1980-02-29
    // 13:14:31, a leap day with an odd second: 31 is stored as 15, which reads back as 30.
    uint64_t seconds;  // since 1601-01-01 00:00:00
    bool ok;
    WORD date;
    WORD time;
  } cases[] = {
      {11960006400ULL, true, 0x0021, 0x0000},  // 1980-01-01 00:00:00
      {11960006399ULL, false, 0, 0},           // a second before
      {11965151671ULL, true, (0 << 9) | (2 << 5) | 29, (13 << 11) | (14 << 5) | 15},
      {13193294400ULL, true, (39 << 9) | (1 << 5) | 30, 4 << 11},  // 2019-01-30 04:00:00
      {15999292799ULL, true, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      // 2108 and later do not fit the 7-bit year (Windows refuses them; Wine 8 answers a
      // wrapped year): checked in the POSIX layer's own suite.
  };
  for (const Case& c : cases) {
    FILETIME t = At(c.seconds);
    WORD date = 0xFFFF, time = 0xFFFF;
    SetLastError(0);
    BOOL ok = FileTimeToDosDateTime(&t, &date, &time);
    EXPECT_EQ(ok != 0, c.ok) << c.seconds;
    // Compared only when success was both expected and given, so one wrong outcome is not reported
    // three times.
    if (ok && c.ok) {
      EXPECT_EQ(date, c.date) << c.seconds;
      EXPECT_EQ(time, c.time) << c.seconds;
    }
    if (!ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
  }
}

// ----- environment

class Environment : public ::testing::Test {
 protected:
  // The tests share one process, so the variable is removed after each of them.
  void TearDown() override { UnsetEnv("TavTestVar"); }
};

TEST_F(Environment, NamesIgnoreCaseAndCountsFollowTheWin32Rules) {
  ASSERT_TRUE(SetEnvironmentVariableA("TavTestVar", "abc"));
  char buffer[8];
  // Filled with a known letter, so a buffer the call left alone can be recognised.
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetEnvironmentVariableA("TAVTESTVAR", buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "abc");
  memset(buffer, 'x', sizeof buffer);
  // "abc" and its terminator need 4 bytes and only 3 are offered. The call returns the size needed
  // and writes nothing, whereas on success it returns the length without the terminator.
  EXPECT_EQ(GetEnvironmentVariableA("tavtestvar", buffer, 3), 4u);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetEnvironmentVariableA("TavTestVar", nullptr, 0), 4u);
  // Set under another case: one variable, its value replaced.
  ASSERT_TRUE(SetEnvironmentVariableA("TAVTESTVAR", "de"));
  EXPECT_EQ(GetEnvironmentVariableA("TavTestVar", buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "de");
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("TavTestUnset", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  // A null value deletes the variable, so the next read finds nothing.
  ASSERT_TRUE(SetEnvironmentVariableA("TavTestVar", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("TavTestVar", buffer, sizeof buffer), 0u);
  // Double-byte values: Windows counts bytes; Wine 8 counts UTF-16 units and cuts the
  // text to that many bytes. Checked in the POSIX layer's own suite (drives_posix.cpp).
}

TEST_F(Environment, ExpandLeavesUnsetNamesAndLonePercentSigns) {
  ASSERT_TRUE(SetEnvironmentVariableA("TavTestVar", "V"));
  // A name that isn't set stays as written with both percent signs. Its closing sign does not open
  // another name, so in "%TavTestUnset%TavTestVar%" the second name is not expanded although it is
  // set. In the same way "%%" counts as an empty name and leaves "TavTestVar%" after it alone.
  struct Case {
    const char* source;
    const char* expanded;
  } cases[] = {
      {"%TavTestVar%", "V"},
      {"a%tavtestvar%b%TAVTESTVAR%", "aVbV"},
      {"%TavTestUnset%x", "%TavTestUnset%x"},
      {"%TavTestUnset%TavTestVar%", "%TavTestUnset%TavTestVar%"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"%%TavTestVar%", "%%TavTestVar%"},
      {"x%TavTestVar", "x%TavTestVar"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    DWORD n = ExpandEnvironmentStringsA(c.source, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.expanded) << c.source;
    // The count includes the terminator here, unlike that of GetEnvironmentVariableA on success.
    EXPECT_EQ(n, strlen(c.expanded) + 1) << c.source;
  }
  char small[2];
  // "aVb" and its terminator need 4 bytes. The call returns that size for a buffer that is too
  // small and for none at all.
  EXPECT_EQ(ExpandEnvironmentStringsA("a%TavTestVar%b", small, sizeof small), 4u);
  EXPECT_EQ(ExpandEnvironmentStringsA("a%TavTestVar%b", nullptr, 0), 4u);
}

// ----- folders

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TEST(Folders, WindowsAndSystemFoldersAnswerTheirLengthOrTheSizeNeeded) {
  const std::string windows = Folder(GetWindowsDirectoryA);
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows.substr(1, 2), ":\\");
  // No closing backslash, so the system folder can be formed by adding "\system32" to it.
  EXPECT_NE(windows.back(), '\\');
  EXPECT_EQ(Lower(Folder(GetSystemDirectoryA)), Lower(windows + "\\system32"));
  const UINT length = static_cast<UINT>(windows.size());
  char buffer[MAX_PATH + 1];
  // Room for the text and its terminator gives the plain length. One byte less gives the size
  // needed, which is larger by one, so a caller can tell the two by comparing the result with its
  // buffer size.
  EXPECT_EQ(GetWindowsDirectoryA(buffer, length + 1), length);
  EXPECT_EQ(GetWindowsDirectoryA(buffer, length), length + 1);
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), length + 1);
  // "\system32" adds 9 characters and the terminator one more.
  EXPECT_EQ(GetSystemDirectoryA(buffer, 1), length + 10);
}

class TempPath : public ::testing::Test {
 protected:
  SavedEnv saved_{"TMP", "TEMP"};
};

TEST_F(TempPath, FirstOfTmpAndTempAsAFullPathWithTrailingBackslash) {
  // Null stands for a variable that isn't set. The rows show that TMP goes before TEMP, that
  // slashes become backslashes, that ".." is resolved and that just one backslash ends the path.
  // The test creates none of these folders.
  struct Case {
    const char* tmp;
    const char* temp;
    const char* path;
  } cases[] = {
      {"C:\\T", "C:\\Other", "C:\\T\\"},           {"C:\\T\\", nullptr, "C:\\T\\"},
      {"C:/T/../U", nullptr, "C:\\U\\"},           {"D:\\", nullptr, "D:\\"},
      {nullptr, "C:\\FromTemp", "C:\\FromTemp\\"},
  };
  for (const Case& c : cases) {
    // Passing null removes the variable, which is how the last row makes the call fall back to
    // TEMP.
    SetEnvironmentVariableA("TMP", c.tmp);
    SetEnvironmentVariableA("TEMP", c.temp);
    char buffer[MAX_PATH + 1];
    memset(buffer, 'x', sizeof buffer);
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    EXPECT_STREQ(buffer, c.path) << (c.tmp ? c.tmp : "(no TMP)");
    EXPECT_EQ(n, strlen(c.path));
  }
  SetEnvironmentVariableA("TMP", "C:\\Temp");
  char small[4];
  memset(small, 'x', sizeof small);
  // "C:\Temp\" has 8 characters with the added backslash, and the terminator makes 9. The small
  // buffer must stay as it was.
  EXPECT_EQ(GetTempPathA(sizeof small, small), 9u);
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(GetTempPathA(0, nullptr), 9u);
}

}  // namespace
