// The operating-system queries: the version predicates over a table of versions, the
// workstation and server decisions, session and folder services, message and resource
// texts. The same assertions on both builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/labels.h"
#include "osquery/os_version.h"
#include "osquery/session.h"
#include "tav/platform.h"
#include "tests/support/test_files.h"

namespace {

// Tests the operating-system queries in two ways. Hand-built version records go through the
// predicates whose names end in "For", so systems other than the running one can be covered. The
// functions without a record are compared with what Win32 itself reports, or with rules on buffers
// and return values. This helper builds the records; its defaults describe product type 1 with no
// suite bits and the extended form present, so a row names only what differs.
OsVersion V(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build,
            uint8_t productType = 1, uint16_t suite = 0, bool extended = true) {
  OsVersion v;
  v.platform = platform;
  v.major = major;
  v.minor = minor;
  v.buildLow = build;
  v.productType = productType;
  v.suiteMask = suite;
  v.extended = extended;
  return v;
}

// The predicates in a fixed order, for rows of expected answers.
std::string Answers(const OsVersion& v) {
  // The array order is the column order of every answer string below. Inserting or moving a
  // predicate shifts the meaning of each row, so the strings and the column comment must change
  // with it.
  int (*const all[])(const OsVersion&) = {IsWin32sFor,
                                          IsWin9xFor,
                                          IsWin95For,
                                          IsWin95BuildAbove950For,
                                          IsWin95BuildAbove1111For,
                                          IsWin98For,
                                          IsWin98Build2222For,
                                          IsWinMeFor,
                                          IsWinNTFor,
                                          IsWinNT4For,
                                          IsWin2000For,
                                          IsWin2000OrLaterFor,
                                          IsWinXPFor,
                                          IsWinXPHomeFor,
                                          IsWinXPProfessionalFor};
  std::string out;
  // Any non-zero result counts as '1'; the exact return value is not compared here.
  for (auto p : all) out += p(v) ? '1' : '0';
  return out;
}

// Each string is read by position: build 1112 of 95 gives "01111...", which is 9x, 95, above 950
// and above 1111. The limits are strict, so builds 950 and 1111 themselves miss their columns. The
// row "build 2222, minor 0" sets the 98b2222 column while 98 stays 0, so that predicate goes by
// the build and not by the minor version. Without the extended form, 5.1 loses the XP column as
// well as Home and Professional.
TEST(VersionPredicates, EveryRowOverATableOfVersions) {
  // Columns: Win32s 9x 95 95>950 95>1111 98 98b2222 Me | NT NT4 2000 2000+ XP XPHome XPPro
  struct Case {
    const char* what;
    OsVersion v;
    const char* answers;
  } cases[] = {
      {"Win32s", V(0, 3, 10, 0), "100000000000000"},
      {"95 build 950", V(1, 4, 0, 950), "011000000000000"},
      {"95 build 951", V(1, 4, 0, 951), "011100000000000"},
      {"95 build 1111", V(1, 4, 0, 1111), "011100000000000"},
      {"95 build 1112", V(1, 4, 0, 1112), "011110000000000"},
      {"95 build 1212", V(1, 4, 0, 1212), "011110000000000"},
      {"98 build 2222", V(1, 4, 10, 2222), "010001100000000"},
      {"98 build 1998", V(1, 4, 10, 1998), "010001000000000"},
      {"build 2222, minor 0", V(1, 4, 0, 2222), "011110100000000"},
      {"Me", V(1, 4, 90, 3000), "010000010000000"},
      {"9x minor 0, any major", V(1, 7, 0, 100), "011000000000000"},
      {"NT 3.51", V(2, 3, 51, 1057), "000000001000000"},
      {"NT 4.0", V(2, 4, 0, 1381), "000000001100000"},
      {"2000", V(2, 5, 0, 2195), "000000001011000"},
      {"XP workstation", V(2, 5, 1, 2600), "000000001001101"},
      {"XP Home", V(2, 5, 1, 2600, 1, 0x200), "000000001001110"},
      {"XP x64 / 2003 server", V(2, 5, 2, 3790, 3), "000000001001000"},
      {"XP without the extended form", V(2, 5, 1, 2600, 1, 0, false), "000000001001000"},
      {"Vista", V(2, 6, 0, 6000), "000000001001000"},
      {"7", V(2, 6, 1, 7601), "000000001001000"},
      {"7 with suite 0x200", V(2, 6, 1, 7601, 1, 0x200), "000000001001000"},
      {"10", V(2, 10, 0, 19045), "000000001001000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Answers(c.v), c.answers) << c.what;
  EXPECT_TRUE(IsWinNTMajorFor(V(2, 6, 1, 7601), 6));
  EXPECT_FALSE(IsWinNTMajorFor(V(2, 6, 1, 7601), 5));
  // The major version matches here, but platform 1 is not NT, so the answer is still no.
  EXPECT_FALSE(IsWinNTMajorFor(V(1, 4, 10, 2222), 4));
  EXPECT_FALSE(IsWinNTMajorFor(V(2, 6, 1, 7601), -1));
}

// Version 5.x answers from the product type and ignores a registry text that contradicts it;
// without the extended form it is neither kind. NT 4 and 6.x go by the registry, even against the
// product type: 6.0 with type 3 and "WinNT" is a workstation. The text is compared whole and
// without regard to case, so "WinNT " with its trailing blank matches nothing.
TEST(VersionPredicates, WorkstationAndServerFromTheProductTypeOrTheRegistry) {
  struct Case {
    const char* what;
    OsVersion v;
    const char* registry;  // ProductOptions ProductType, null: unreadable
    int workstation;
    int server;
  } cases[] = {
      {"XP workstation", V(2, 5, 1, 2600, 1), "ServerNT", 1, 0},
      {"2000 server", V(2, 5, 0, 2195, 3), "WinNT", 0, 1},
      {"2000 domain controller", V(2, 5, 0, 2195, 2), nullptr, 0, 1},
      {"5.x without the extended form", V(2, 5, 1, 2600, 1, 0, false), "WinNT", 0, 0},
      {"NT 4 LanmanNT mixed case", V(2, 4, 0, 1381), "lAnMaNnT", 0, 1},
      {"NT 4 ServerNT", V(2, 4, 0, 1381), "SERVERNT", 0, 1},
      {"NT 4 WinNT", V(2, 4, 0, 1381), "winnt", 1, 0},
      {"NT 4 something else", V(2, 4, 0, 1381), "WinNT ", 0, 0},
      {"NT 4 unreadable", V(2, 4, 0, 1381), nullptr, 0, 0},
      {"6.0 by the registry", V(2, 6, 0, 6000, 3), "WinNT", 1, 0},
      {"6.1 by the registry", V(2, 6, 1, 7601, 1), "ServerNT", 0, 1},
      {"98", V(1, 4, 10, 2222), "WinNT", 0, 0},
  };
  for (const Case& c : cases) {
    // Both are checked in each row because neither is the negation of the other: several rows
    // expect 0 and 0.
    EXPECT_EQ(IsNTWorkstationFor(c.v, c.registry), c.workstation) << c.what;
    EXPECT_EQ(IsNTServerFor(c.v, c.registry), c.server) << c.what;
  }
}

TEST(OsQueries, LiveAnswersAgreeWithTheVersionQuery) {
  OSVERSIONINFOA info;
  memset(&info, 0, sizeof info);
  // GetVersionExA requires the structure size to be set beforehand and fails without it.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  // Starting values that no expected platform has, so an output left unwritten shows up.
  uint32_t platform = 9, major = 9, minor = 9, build = 9;
  char servicePack[128];
  // Filled without a terminator: the text comparison below holds only if the call writes the
  // service pack with its NUL, even when it is empty.
  memset(servicePack, 'x', sizeof servicePack);
  EXPECT_EQ(GetOSVersionNumbers(&platform, &major, &minor, &build, servicePack),
            info.dwPlatformId == 2 ? 1 : 0);
  EXPECT_EQ(platform, info.dwPlatformId);
  EXPECT_EQ(major, info.dwMajorVersion);
  EXPECT_EQ(minor, info.dwMinorVersion);
  // Only the low word is the build number; on 9x systems the high word repeats the version.
  EXPECT_EQ(build, info.dwBuildNumber & 0xFFFF);
  EXPECT_STREQ(servicePack, info.szCSDVersion);
  // Both builds run on an NT system of version 6 or later (Wine's default, our layer's
  // default): NT, of its own major version, neither XP nor any 95/98/Me.
  ASSERT_EQ(IsWinNT(), 1);
  ASSERT_GE(major, 6u);
  EXPECT_EQ(IsWinNTMajor(static_cast<int>(major)), 1);
  EXPECT_EQ(IsWinXP() + IsWinXPHome() + IsWinXPProfessional(), 0);
  EXPECT_EQ(IsWinMe() + IsWinMillennium(), 0);
  // Never both; neither when the registry's ProductType cannot be read.
  EXPECT_LE(IsNTWorkstation() + IsNTServer(), 1);
}

class RemoteClient : public ::testing::Test {
 protected:
  SavedEnv saved_{"CLIENTNAME", "COMPUTERNAME"};
};

// Case and trailing blanks or tabs do not count, so "Host\t" equals "HOST  ". An unset client is
// local whatever the computer name, while a client that is set but empty is compared and differs
// from "HOST".
TEST_F(RemoteClient, ClientNameDifferentFromTheComputerName) {
  struct Case {
    const char* client;  // null: unset
    const char* computer;
    int remote;
  } cases[] = {
      {nullptr, "HOST", 0},  {nullptr, "", 0},
      {"host ", "HOST", 0},  {"Host\t", "HOST  ", 0},
      {"laptop", "HOST", 1}, {"", "HOST", 1},
      {"host", nullptr, 1},  {"\x82\x81", "\x82\x60", 0},  // full-width a against full-width A
  };
  for (const Case& c : cases) {
    // A null value removes the variable, which is how the unset rows are made.
    SetEnvironmentVariableA("CLIENTNAME", c.client);
    SetEnvironmentVariableA("COMPUTERNAME", c.computer);
    EXPECT_EQ(IsRemoteClient(), c.remote) << (c.client ? c.client : "(unset)");
  }
  // A client name that does not fit the 256-character buffer counts as not set.
  SetEnvironmentVariableA("CLIENTNAME", std::string(300, 'a').c_str());
  // Cutting the name to the buffer and comparing it would answer 1, since it differs from the
  // computer name left by the last row.
  EXPECT_EQ(IsRemoteClient(), 0);
}

TEST(WindowsDir, PlainFolderWithLengthAndSizeRules) {
  char plain[MAX_PATH + 1];
  // On success the length excludes the NUL; for a short buffer Win32 answers the size needed, NUL
  // included. The assertion that it is below the buffer size rules out the second case.
  const UINT n = GetWindowsDirectoryA(plain, sizeof plain);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, sizeof plain);
  EXPECT_EQ(IsTerminalServer(), 0);
  char buffer[MAX_PATH + 1];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetWindowsDir(buffer, sizeof buffer), n);
  EXPECT_STREQ(buffer, plain);
  memset(buffer, 'x', sizeof buffer);
  // A size of n leaves no room for the NUL: "C:\Windows" has 10 characters, so a size of 10
  // answers 11.
  EXPECT_EQ(GetWindowsDir(buffer, n), n + 1);
  EXPECT_EQ(GetWindowsDir(buffer, 0), n + 1);
  // The refill above makes this meaningful: neither short call may have started writing.
  EXPECT_EQ(buffer[0], 'x');
}

TEST(MessageTexts, LastErrorTextsCutToTheBufferAndUnknownCodesEmpty) {
  char buffer[256];
  // Set again directly before each call, since calls in between may change the thread's last
  // error.
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FormatLastError(buffer, sizeof buffer), buffer);
  const std::string full = buffer;
  ASSERT_GT(full.size(), 2u);
  EXPECT_EQ(full.substr(full.size() - 2), "\r\n");
  char small[6];
  SetLastError(ERROR_FILE_NOT_FOUND);
  FormatLastError(small, sizeof small);
  // Six bytes hold five characters and the NUL.
  EXPECT_EQ(std::string(small), full.substr(0, 5));
  memset(small, 'x', sizeof small);
  SetLastError(ERROR_FILE_NOT_FOUND);
  FormatLastError(small, 0);
  EXPECT_EQ(small[0], 'x');
  // Bit 29 marks application-defined codes, so the system has no text for this one. The buffer
  // still holds the earlier message, so the empty result must have been written.
  SetLastError(0x2000FFFF);
  FormatLastError(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(AllocErrorText(0x2000FFFF), nullptr);
  char* text = AllocErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), full);
  // The text is allocated for the caller, who releases it with LocalFree.
  LocalFree(text);
  SetLastError(ERROR_ACCESS_DENIED);
  text = AllocLastErrorText();
  ASSERT_NE(text, nullptr);
  EXPECT_GT(strlen(text), 2u);
  LocalFree(text);
}

TEST(ResourceTexts, TheLabelTableInOneSharedBuffer) {
  const char* first = LoadResourceText(kLabelMachineInfo);
  // Copied and compared before the next load, which overwrites what this pointer refers to.
  EXPECT_EQ(std::string(first), LabelText(kLabelMachineInfo));
  const char* second = LoadResourceText(kLabelNotSet);
  // Compares addresses, not characters; from here on the first pointer reads the second label.
  EXPECT_EQ(first, second);  // the same buffer, overwritten
  EXPECT_EQ(std::string(second), LabelText(kLabelNotSet));
  // Numbers without a label, negative ones included, give an empty string and not null.
  EXPECT_STREQ(LoadResourceText(1), "");
  EXPECT_STREQ(LoadResourceText(-5), "");
}

}  // namespace
