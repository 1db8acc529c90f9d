// The POSIX layer's own rules: the drive map, write access refused and the host environment
// in UTF-8, which have no Windows counterpart, and DOS dates past 2107, which Windows
// refuses and Wine 8 answers wrapped. (The Win32 meaning of the calls is checked on both
// builds in file_calls_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tav/platform.h"
#include "tests/support/test_files.h"

namespace {

class DriveMap : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(JoinPath(d_, "top.txt"), "d");
    WriteFileBytes(JoinPath(e_, "top.txt"), "e");
  }
  void TearDown() override {
    RemovePath(d_);
    RemovePath(e_);
  }
  static std::string Read(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
    char buffer[16];
    DWORD n = 0;
    ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(h);
    return std::string(buffer, n);
  }
  std::string d_ = MakeTempDir("drive-d");
  std::string e_ = MakeTempDir("drive-e");
  SavedEnv saved_{"TAVILON_DRIVES", "TAVILON_DRIVE_D"};
};

TEST_F(DriveMap, LettersMapToFoldersAndDotDotStopsAtTheRoot) {
  setenv("TAVILON_DRIVES", ("D=" + d_ + ":e=" + e_).c_str(), 1);
  EXPECT_EQ(Read("D:\\top.txt"), "d");
  EXPECT_EQ(Read("d:/TOP.TXT"), "d");
  EXPECT_EQ(Read("E:\\top.txt"), "e");
  EXPECT_EQ(Read("D:\\..\\..\\..\\top.txt"), "d");
  EXPECT_EQ(Read("D:\\x\\..\\..\\top.txt"), "d");
  EXPECT_EQ(Read("F:\\top.txt"), "error 3");
  // A later entry wins; malformed entries are skipped.
  setenv("TAVILON_DRIVES", ("D=" + d_ + ":junk:=x:D=" + e_).c_str(), 1);
  EXPECT_EQ(Read("D:\\top.txt"), "e");
  // C: is the host's root unless mapped; "\x" is on C:.
  unsetenv("TAVILON_DRIVES");
  const std::string rel = d_.substr(1) + "/top.txt";
  EXPECT_EQ(Read(("C:\\" + rel).c_str()), "d");
  EXPECT_EQ(Read(("\\" + rel).c_str()), "d");
  setenv("TAVILON_DRIVES", ("C=" + e_).c_str(), 1);
  EXPECT_EQ(Read("C:\\top.txt"), "e");
  EXPECT_EQ(Read("\\\\server\\share\\top.txt"), "error 3");
}

TEST_F(DriveMap, OnlyReadingAnExistingFileIsServed) {
  setenv("TAVILON_DRIVES", ("D=" + d_).c_str(), 1);
  struct Case {
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {GENERIC_READ, CREATE_ALWAYS, ERROR_INVALID_PARAMETER},
      {GENERIC_READ, OPEN_ALWAYS, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateFileA("D:\\top.txt", c.access, 0, nullptr, c.disposition, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(ReadFileBytes(JoinPath(d_, "top.txt")), "d");
  DWORD n = 0;
  char b[4];
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x4321), b, sizeof b, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(DriveMap, ALettersOwnVariableHoldsAnyFolderAndWins) {
  // A folder whose name holds ':' (the map's separator) and one with a UTF-8 name.
  const std::string colon = JoinPath(d_, "a:b");
  const std::string utf8 = JoinPath(d_, "\xe6\x97\xa5\xe6\x9c\xac");  // 日本
  ASSERT_EQ(mkdir(colon.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(utf8.c_str(), 0700), 0);
  WriteFileBytes(JoinPath(colon, "top.txt"), "colon");
  WriteFileBytes(JoinPath(utf8, "top.txt"), "utf8");
  setenv("TAVILON_DRIVES", ("D=" + e_).c_str(), 1);
  setenv("TAVILON_DRIVE_D", colon.c_str(), 1);
  EXPECT_EQ(Read("d:\\TOP.TXT"), "colon");
  EXPECT_EQ(GetLogicalDrives() & (1u << 3), 1u << 3);
  setenv("TAVILON_DRIVE_D", utf8.c_str(), 1);
  EXPECT_EQ(Read("D:\\top.txt"), "utf8");
  setenv("TAVILON_DRIVE_D", "", 1);  // empty: the map decides
  EXPECT_EQ(Read("D:\\top.txt"), "e");
  // The map itself still splits at ':', as people who set it by hand write it.
  setenv("TAVILON_DRIVES", ("D=" + colon).c_str(), 1);
  EXPECT_NE(Read("D:\\top.txt"), "colon");
}

TEST_F(DriveMap, OnlyRegularFilesOpenAndNothingWaits) {
  const std::string fifo = JoinPath(d_, "pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", JoinPath(d_, "zero").c_str()), 0);
  ASSERT_EQ(mkdir(JoinPath(d_, "folder").c_str(), 0700), 0);
  WriteFileBytes(JoinPath(d_, "good.ini"), "[s]\nk=v\n");
  ASSERT_EQ(symlink(fifo.c_str(), JoinPath(d_, "pipe.ini").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", JoinPath(d_, "zero.ini").c_str()), 0);
  setenv("TAVILON_DRIVES", ("D=" + d_).c_str(), 1);
  for (const char* path : {"D:\\pipe", "D:\\ZERO", "D:\\folder"}) {
    SetLastError(0);
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << path;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << path;
    DWORD handle = 1;
    EXPECT_EQ(GetFileVersionInfoSizeA(path, &handle), 0u) << path;
  }
  char text[16];
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "none", text, sizeof text, "D:\\good.ini"), 1u);
  EXPECT_STREQ(text, "v");
  for (const char* ini : {"D:\\pipe.ini", "D:\\zero.ini", "D:\\folder"}) {
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "none", text, sizeof text, ini), 4u) << ini;
    EXPECT_STREQ(text, "none") << ini;
  }
  // A volume label that is a FIFO is passed over.
  ASSERT_EQ(mkfifo(JoinPath(d_, ".windows-label").c_str(), 0600), 0);
  char label[32] = "x", system[32] = "";
  EXPECT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr,
                                    system, sizeof system));
  EXPECT_STREQ(label, "");
}

TEST_F(DriveMap, NamesAreFoundWithoutCaseInAFolderThatChanges) {
  // The folder is looked at after it has settled (its names are then kept in an index)
  // and again after each change has settled: every change is seen.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); };
  for (int i = 0; i < 50; ++i) WriteFileBytes(JoinPath(d_, "f" + std::to_string(i)), "f");
  WriteFileBytes(JoinPath(d_, "\xef\xbc\xa1.txt"), "wide");  // a full-width A (U+FF21)
  setenv("TAVILON_DRIVES", ("D=" + d_).c_str(), 1);
  settle();
  EXPECT_EQ(Read("D:\\NEW.SYS"), "error 2");
  EXPECT_EQ(Read("D:\\F7"), "f");
  // Only single-byte letters fold: the full-width small a (82 81) is not the capital.
  EXPECT_EQ(Read("D:\\\x82\x81.txt"), "error 2");
  EXPECT_EQ(Read("D:\\\x82\x60.TXT"), "wide");
  WriteFileBytes(JoinPath(d_, "new.Sys"), "new");
  EXPECT_EQ(Read("D:\\NEW.SYS"), "new") << "a folder that changed just now";
  settle();
  EXPECT_EQ(Read("D:\\NEW.SYS"), "new");
  ASSERT_EQ(rename(JoinPath(d_, "new.Sys").c_str(), JoinPath(d_, "Gone.sys").c_str()), 0);
  settle();
  EXPECT_EQ(Read("D:\\NEW.SYS"), "error 2");
  EXPECT_EQ(Read("D:\\gone.SYS"), "new");
}

TEST(HostEnvironment, AnsiValuesAreUtf8OnTheHost) {
  const char ansi[] = "\x93\xfa\x96\x7b\x5c";  // 日本 and a backslash, code page 932
  ASSERT_TRUE(SetEnvironmentVariableA("TavTestWide", ansi));
  EXPECT_STREQ(getenv("TavTestWide"), "\xe6\x97\xa5\xe6\x9c\xac\\");
  char buffer[16];
  EXPECT_EQ(GetEnvironmentVariableA("TAVTESTWIDE", buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, ansi);
  EXPECT_EQ(GetEnvironmentVariableA("TAVTESTWIDE", buffer, 5), 6u);
  char expanded[16];
  EXPECT_EQ(ExpandEnvironmentStringsA("%tavtestwide%", expanded, sizeof expanded), 4u);  // characters
  EXPECT_STREQ(expanded, ansi);
  unsetenv("TavTestWide");
}

TEST(HostFileTime, DosDatesStopAt2107) {
  const uint64_t t = 15999292800ULL * 10000000;  // 2108-01-01 00:00:00
  FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
  WORD date = 0, time = 0;
  SetLastError(0);
  EXPECT_FALSE(FileTimeToDosDateTime(&ft, &date, &time));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
