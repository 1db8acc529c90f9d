// Version, security, metrics, INI and message calls with their Win32 meaning: the same
// assertions on the system under Wine and on our own layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"
#include "tests/support/windows_tree.h"

namespace {

TEST(Version, BasicAndExtendedFormsAgreeAndOtherSizesAreRefused) {
  OSVERSIONINFOA basic;
  memset(&basic, 0x55, sizeof basic);
  basic.dwOSVersionInfoSize = sizeof basic;
  ASSERT_EQ(sizeof basic, 148u);
  ASSERT_TRUE(GetVersionExA(&basic));
  EXPECT_EQ(basic.dwOSVersionInfoSize, 148u);
  EXPECT_LT(strnlen(basic.szCSDVersion, sizeof basic.szCSDVersion), sizeof basic.szCSDVersion);
  OSVERSIONINFOEXA extended;
  memset(&extended, 0x55, sizeof extended);
  extended.dwOSVersionInfoSize = sizeof extended;
  ASSERT_EQ(sizeof extended, 156u);
  // Both builds are NT systems, which answer the extended form.
  ASSERT_EQ(basic.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)));
  EXPECT_EQ(extended.dwMajorVersion, basic.dwMajorVersion);
  EXPECT_EQ(extended.dwMinorVersion, basic.dwMinorVersion);
  EXPECT_EQ(extended.dwBuildNumber, basic.dwBuildNumber);
  EXPECT_STREQ(extended.szCSDVersion, basic.szCSDVersion);
  EXPECT_GE(extended.wProductType, 1);
  EXPECT_LE(extended.wProductType, 3);
  for (DWORD size : {0u, 147u, 152u, 157u}) {
    OSVERSIONINFOEXA v;
    memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = size;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << size;
  }
}

TEST(Security, TokenGroupsAnswerTheSizeNeededThenListWellFormedSids) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), 0x20008, &token));
  std::vector<BYTE> small(16);
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, small.data(), 16, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(needed, 16u);
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), needed, &again));
  EXPECT_EQ(again, needed);
  EXPECT_TRUE(CloseHandle(token));
  const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  ASSERT_GT(groups->GroupCount, 0u);
  SID_IDENTIFIER_AUTHORITY world = {SECURITY_WORLD_SID_AUTHORITY};
  PSID everyone = nullptr;
  ASSERT_TRUE(
      AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  bool found = false;
  const BYTE* begin = buffer.data();
  const BYTE* end = begin + buffer.size();
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const BYTE* sid = static_cast<const BYTE*>(groups->Groups[i].Sid);
    ASSERT_GE(sid, begin);  // inside the caller's buffer
    ASSERT_LE(sid + 8, end);
    EXPECT_TRUE(IsValidSid(groups->Groups[i].Sid));
    if (EqualSid(groups->Groups[i].Sid, everyone)) found = true;
  }
  EXPECT_TRUE(found) << "Everyone is among the groups";
  SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
  PSID admins = nullptr, admins2 = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                       0, 0, 0, 0, 0, 0, &admins));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                       0, 0, 0, 0, 0, 0, &admins2));
  EXPECT_TRUE(EqualSid(admins, admins2));
  EXPECT_FALSE(EqualSid(admins, everyone));
  const BYTE* a = static_cast<const BYTE*>(admins);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 16),
            std::string("\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00", 16));
  EXPECT_EQ(FreeSid(admins), nullptr);
  EXPECT_EQ(FreeSid(admins2), nullptr);
  EXPECT_EQ(FreeSid(everyone), nullptr);
}

TEST(Metrics, NoRemoteSessionOutsideARemoteLogin) {
  SavedEnv saved{"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"};
  for (const char* n : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) UnsetEnv(n);
  EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 0);
}

// ----- INI files

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(folder_.Host("app.ini"),
                   "; leading comment\r\n"
                   "[Main]\r\n"
                   "Dir = C:\\Program Files\\App  \r\n"
                   "Quoted=\"  spaced  \"\r\n"
                   "Single='x'\r\n"
                   "Half=\"open\r\n"
                   "Mixed=\"a'\r\n"
                   "Inner=a;b\r\n"
                   ";Hidden=1\r\n"
                   "Empty=\r\n"
                   "  Indented  =  yes\r\n"
                   "[ Other ]\r\n"
                   "Key=other\r\n"
                   "[main]\r\n"
                   "Dir=second\r\n"
                   "Late=later\r\n");
    file_ = folder_.Win32("app.ini");
  }
  std::string Get(const char* section, const char* key, const char* def = "WOLBEMPTY",
                  DWORD size = 64, DWORD* count = nullptr) {
    char buffer[128];
    memset(buffer, 'x', sizeof buffer);
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer, size, file_.c_str());
    if (count) *count = n;
    return std::string(buffer, n);
  }
  Win32Folder folder_;
  std::string file_;
};

TEST_F(Profile, ValuesAreTrimmedUnquotedAndTakenFromTheFirstSection) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Main", "Dir", "C:\\Program Files\\App"},
      {"MAIN", "dir", "C:\\Program Files\\App"},
      {"Main", "Quoted", "  spaced  "},
      {"Main", "Single", "x"},
      {"Main", "Half", "\"open"},
      {"Main", "Mixed", "\"a'"},
      {"Main", "Inner", "a;b"},
      {"Main", ";Hidden", "1"},  // no comments: a key like any other
      {"Main", "Empty", ""},
      {"Main", "Indented", "yes"},
      {"Other", "Key", "other"},
      {"Main", "Late", "WOLBEMPTY"},
      {"Missing", "Dir", "WOLBEMPTY"},
      {"Main", "Missing", "WOLBEMPTY"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.section, c.key), c.value) << c.section << "/" << c.key;
  }
  EXPECT_EQ(Get("Main", "Missing", "dflt   "), "dflt");
  EXPECT_EQ(Get("Main", "Missing", nullptr), "");
}

TEST_F(Profile, CutsToTheBufferAndListsNames) {
  DWORD n = 0;
  EXPECT_EQ(Get("Main", "Dir", "", 5, &n), "C:\\P");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(Get("Main", "Single", "", 3, &n), "x");
  EXPECT_EQ(Get("Main", "Quoted", "", 4, &n), "  s");
  EXPECT_EQ(Get("Main", "Dir", "", 0, &n), "");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(Get("Other", nullptr, "", 64, &n), std::string("Key\0", 4));
  EXPECT_EQ(Get(nullptr, nullptr, "", 64, &n), std::string("Main\0Other\0main\0", 16));
  // A missing file gives the default.
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA("Main", "Dir", "none", buffer, sizeof buffer,
                                     folder_.Win32("nothere.ini").c_str()),
            4u);
  EXPECT_STREQ(buffer, "none");
}

TEST(ProfileNames, ANameWithoutAFolderIsInTheWindowsFolder) {
  FixtureWindowsTree windows;  // removes the file again
  windows.Put("tavilon-profile-test.ini", "[Main]\r\nDir=in the Windows folder\r\n");
  char buffer[64];
  DWORD n = GetPrivateProfileStringA("Main", "Dir", "none", buffer, sizeof buffer,
                                     "tavilon-profile-test.ini");
  EXPECT_EQ(n, 21u);
  EXPECT_STREQ(buffer, "in the Windows folder");
}

// ----- messages

TEST(Messages, SystemTextsAreAllocatedEndWithALineBreakAndUnknownCodesHaveNone) {
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  for (DWORD code : {ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                     ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER, ERROR_MORE_DATA,
                     ERROR_ENVVAR_NOT_FOUND}) {
    char* text = nullptr;
    DWORD n = FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr) << code;
    EXPECT_GT(n, 2u) << code;
    EXPECT_EQ(strlen(text), n) << code;
    EXPECT_EQ(std::string(text + n - 2), "\r\n") << code;
    EXPECT_EQ(LocalFree(text), nullptr);
  }
  char* text = nullptr;
  SetLastError(0);
  EXPECT_EQ(
      FormatMessageA(flags, nullptr, 0x2000FFFF, 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr),
      0u);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  char small[4];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           ERROR_FILE_NOT_FOUND, 0x400, small, sizeof small, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
