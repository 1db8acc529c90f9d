// The POSIX layer's version identity from the registry store, and what rests on it where
// the system under Wine cannot be set up the same way: an NT 4.0 terminal server, the
// registry forms of the folder macros, INI files in the Windows folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "osquery/os_version.h"
#include "osquery/session.h"
#include "tav/platform.h"
#include "tests/support/registry_seed.h"
#include "tests/support/test_files.h"
#include "textcodec/path_macros.h"

namespace {

const char kIdentity[] = "SOFTWARE\\Tavilon\\SystemIdentity";
const char kNt[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char kOptions[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

OSVERSIONINFOEXA Extended(BOOL* ok) {
  OSVERSIONINFOEXA v;
  memset(&v, 0, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  *ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v));
  return v;
}

TEST(SystemIdentity, FromTheValuesWindowsNtKeeps) {
  RegistrySeed seed;
  seed.Text(kNt, "CurrentVersion", "5.2")
      .Text(kNt, "CurrentBuildNumber", "3790")
      .Text(kNt, "CSDVersion", "Service Pack 2")
      .Text(kNt, "SystemRoot", "D:\\WINNT\\")
      .Text(kOptions, "ProductType", "ServerNT")
      .Value(kOptions, "ProductSuite", REG_MULTI_SZ,
             std::string("Enterprise\0Terminal Server\0\0", 29));
  std::string error;
  ASSERT_TRUE(seed.Apply(&error)) << error;
  BOOL ok = FALSE;
  const OSVERSIONINFOEXA v = Extended(&ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(v.dwPlatformId, 2u);
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 2u);
  EXPECT_EQ(v.dwBuildNumber, 3790u);
  EXPECT_STREQ(v.szCSDVersion, "Service Pack 2");
  EXPECT_EQ(v.wServicePackMajor, 2);
  EXPECT_EQ(v.wProductType, VER_NT_SERVER);
  EXPECT_EQ(v.wSuiteMask, VER_SUITE_ENTERPRISE | VER_SUITE_TERMINAL);
  char folder[MAX_PATH + 1];
  EXPECT_EQ(GetWindowsDirectoryA(folder, sizeof folder), 8u);
  EXPECT_STREQ(folder, "D:\\WINNT");
  EXPECT_EQ(GetSystemDirectoryA(folder, sizeof folder), 17u);
  EXPECT_STREQ(folder, "D:\\WINNT\\system32");
  // CurrentMajorVersionNumber and CurrentMinorVersionNumber win over the text.
  RegistrySeed ten;
  ten.Dword(kNt, "CurrentMajorVersionNumber", 10).Dword(kNt, "CurrentMinorVersionNumber", 0);
  ASSERT_TRUE(ten.Apply(&error)) << error;
  EXPECT_EQ(Extended(&ok).dwMajorVersion, 10u);
}

TEST(SystemIdentity, ACapturedIdentityWinsAndTellsWhetherTheExtendedFormIsAnswered) {
  RegistrySeed seed;
  seed.Text(kNt, "CurrentVersion", "6.1")
      .Dword(kIdentity, "PlatformId", 1)
      .Dword(kIdentity, "MajorVersion", 4)
      .Dword(kIdentity, "MinorVersion", 90)
      .Dword(kIdentity, "BuildNumber", 0x045A0BB8)
      .Text(kIdentity, "CSDVersion", " ")
      .Text(kIdentity, "WindowsDirectory", "C:\\WINDOWS");
  std::string error;
  ASSERT_TRUE(seed.Apply(&error)) << error;
  OSVERSIONINFOA basic;
  memset(&basic, 0, sizeof basic);
  basic.dwOSVersionInfoSize = sizeof basic;
  ASSERT_TRUE(GetVersionExA(&basic));
  EXPECT_EQ(basic.dwPlatformId, 1u);
  EXPECT_EQ(basic.dwMinorVersion, 90u);
  EXPECT_EQ(basic.dwBuildNumber & 0xFFFF, 3000u);
  EXPECT_EQ(IsWinMe(), 1);
  EXPECT_EQ(IsAdministrator(), 0);
  BOOL ok = TRUE;
  SetLastError(0);
  Extended(&ok);
  EXPECT_FALSE(ok) << "a 95/98/Me identity refuses the extended form";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char folder[MAX_PATH + 1];
  GetSystemDirectoryA(folder, sizeof folder);
  EXPECT_STREQ(folder, "C:\\WINDOWS\\SYSTEM");
  RegistrySeed answered;
  answered.Dword(kIdentity, "ExtendedForm", 1).Dword(kIdentity, "ProductType", 1);
  ASSERT_TRUE(answered.Apply(&error)) << error;
  const OSVERSIONINFOEXA v = Extended(&ok);
  EXPECT_TRUE(ok) << "the captured system answered it";
  EXPECT_EQ(v.wProductType, 1);
}

TEST(SystemIdentity, TheDefaultIsAnNt62Workstation) {
  BOOL ok = FALSE;
  const OSVERSIONINFOEXA v = Extended(&ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(v.dwPlatformId, 2u);
  EXPECT_EQ(v.dwMajorVersion, 6u);
  EXPECT_EQ(v.dwMinorVersion, 2u);
  EXPECT_EQ(v.dwBuildNumber, 9200u);
  EXPECT_EQ(v.wProductType, VER_NT_WORKSTATION);
  char folder[MAX_PATH + 1];
  GetWindowsDirectoryA(folder, sizeof folder);
  EXPECT_STREQ(folder, "C:\\Windows");
}

class TerminalServer : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("windir"); }
  void Seed(RegistrySeed& seed, const char* version, const std::string& suite) {
    seed.Text(kNt, "CurrentVersion", version)
        .Text(kNt, "SystemRoot", "C:\\WINNT")
        .Text(kOptions, "ProductType", "ServerNT")
        .Value(kOptions, "ProductSuite", REG_MULTI_SZ, suite);
    std::string error;
    ASSERT_TRUE(seed.Apply(&error)) << error;
  }
  SavedEnv saved_{"windir"};
};

TEST_F(TerminalServer, OnlyAnNt4ServerWhoseFirstSuiteIsTerminalServer) {
  struct Case {
    const char* version;
    std::string suite;
    int terminal;
  } cases[] = {
      {"4.0", std::string("Terminal Server\0\0", 17), 1},
      {"4.0", std::string("Terminal Server", 15), 1},  // a list of one, without its NULs
      {"4.0", std::string("Enterprise\0Terminal Server\0\0", 29), 0},
      {"4.0", std::string("terminal server\0\0", 17), 0},
      {"5.0", std::string("Terminal Server\0\0", 17), 0},
  };
  for (const Case& c : cases) {
    RegistrySeed seed;
    Seed(seed, c.version, c.suite);
    EXPECT_EQ(IsTerminalServer(), c.terminal) << c.version << " " << c.suite.c_str();
  }
}

TEST_F(TerminalServer, GetWindowsDirTakesWindirOnlyWhenItExpandsToAPath) {
  RegistrySeed seed;
  Seed(seed, "4.0", std::string("Terminal Server\0\0", 17));
  ASSERT_EQ(IsTerminalServer(), 1);
  char buffer[MAX_PATH + 1];
  // windir not set: the plain folder, its length without the NUL.
  EXPECT_EQ(GetWindowsDir(buffer, sizeof buffer), 8u);
  EXPECT_STREQ(buffer, "C:\\WINNT");
  setenv("windir", "C:\\Users\\me\\WINDOWS", 1);
  EXPECT_EQ(GetWindowsDir(buffer, sizeof buffer), 19u);
  EXPECT_STREQ(buffer, "C:\\Users\\me\\WINDOWS");
  // An expansion that does not fit keeps the plain folder.
  char small[12];
  EXPECT_EQ(GetWindowsDir(small, sizeof small), 8u);
  EXPECT_STREQ(small, "C:\\WINNT");
  EXPECT_EQ(ExpandMacros("$(WINDIR)\\x"), "C:\\Users\\me\\WINDOWS\\x");
  // A Japanese folder: its bytes, not the characters the expansion counts.
  setenv("windir", "C:\\\xe8\xa1\xa8\xe7\xa4\xba\xe3\x82\xbd", 1);  // C:\表示ソ (UTF-8)
  EXPECT_EQ(GetWindowsDir(buffer, sizeof buffer), 9u);
  EXPECT_STREQ(buffer, "C:\\\x95\x5C\x8E\xA6\x83\x5C");
  unsetenv("windir");
}

TEST(FolderMacros, ProgramFilesAndCommonDocsByKeyAndValue) {
  const char kCurrent[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  EXPECT_EQ(ExpandMacros("$(PROGRAMFILES)\\Acme"), "%NOTFOUND%Acme");
  EXPECT_EQ(ExpandMacros("$(COMMONDOCS)\\Acme"), "%NOTFOUND%Acme");
  EXPECT_EQ(ExpandMacros("x$(PROGRAMFILES)\\Acme"), "x%NOTFOUND%Acme");
  {
    RegistrySeed seed;
    seed.Key(kCurrent).Key(std::string(kCurrent) + "\\Explorer\\Shell Folders");
    std::string error;
    ASSERT_TRUE(seed.Apply(&error)) << error;
    EXPECT_EQ(ExpandMacros("$(PROGRAMFILES)\\Acme"), "Acme");
    EXPECT_EQ(ExpandMacros("$(COMMONDOCS)\\Acme"), "Acme");
    EXPECT_EQ(ExpandMacros("$(PROGRAMFILES)Acme"), "Acme");
  }
  RegistrySeed seed;
  seed.Text(kCurrent, "ProgramFilesDir", "C:\\Program Files")
      .Text(std::string(kCurrent) + "\\Explorer\\Shell Folders", "Common Documents", "C:\\Docs");
  std::string error;
  ASSERT_TRUE(seed.Apply(&error)) << error;
  EXPECT_EQ(ExpandMacros("$(PROGRAMFILES)\\Acme"), "C:\\Program Files\\Acme");
  EXPECT_EQ(ExpandMacros("$(COMMONDOCS)\\Acme"), "C:\\Docs\\Acme");
}

TEST(ProfileFiles, ANameWithoutAFolderIsInTheWindowsFolder) {
  const std::string root = MakeTempDir("drive-c");
  SavedEnv saved{"TAVILON_DRIVES"};
  setenv("TAVILON_DRIVES", ("C=" + root).c_str(), 1);
  std::string windows = root + "/windows";  // found without regard to case
  ASSERT_EQ(mkdir(windows.c_str(), 0755), 0);
  WriteFileBytes(windows + "/APP.INI", "[Main]\nDir=here\n");
  char buffer[32];
  EXPECT_EQ(GetPrivateProfileStringA("Main", "Dir", "", buffer, sizeof buffer, "app.ini"), 4u);
  EXPECT_STREQ(buffer, "here");
  EXPECT_EQ(ExpandMacros("$(INIEX_|_app.ini|Main|Dir)"), "here");
  RemovePath(root);
}

}  // namespace
