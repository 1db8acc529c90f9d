// The registry export of capture folders replayed through the store: every value comes
// back byte for byte, whatever its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/lib/reg_export.h"
#include "tav/platform.h"
#include "tav/regfile.h"
#include "tests/support/registry_snapshot.h"
#include "tests/support/test_files.h"

namespace {

// Stores exactly data.size() bytes, so a terminating NUL is in the value only if the caller put it
// in the string. A failed ASSERT_EQ returns from this helper only; the calling test carries on.
void Set(HKEY key, const std::string& name, DWORD type, const std::string& data) {
  ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                           reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// The store loads the files named by TAVILON_REGISTRY at its first use after a reset, so the
// variable has to be gone by then for a test to start from an empty store.
class RegExportRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    UnsetEnv("TAVILON_REGISTRY");
    ResetRegistryStore();
  }
  void TearDown() override { ResetRegistryStore(); }
};

TEST_F(RegExportRoundTrip, CaptureThenReplayGivesBackEveryValue) {
  const std::string top = "SOFTWARE\\Veltran\\RoundTrip";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, top.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // A literal stops at its first NUL when it becomes a std::string, so the terminator is appended
  // as a string of its own: "abc" + sz is four bytes.
  const std::string sz = std::string(1, '\0');
  // 表示ソフト: the trail bytes of 表 and ソ are 0x5C, a backslash on their own.
  Set(key, "Display", REG_SZ, "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67" + sz);
  Set(key, "EndsInTrail5C", REG_SZ, "\x8F\x5C" + sz);                  // 十
  // The lead byte has only the terminator after it, so pairing it blindly would swallow the NUL.
  Set(key, "LoneLead", REG_SZ, "ab\x81" + sz);
  Set(key, "LineFeed", REG_SZ, "one\r\ntwo" + sz);
  // Three bytes, against five for TwoNuls and none for Empty: the export has to keep these lengths
  // apart.
  Set(key, "NoNul", REG_SZ, "abc");
  Set(key, "TwoNuls", REG_SZ, "abc" + sz + sz);
  Set(key, "Empty", REG_SZ, "");
  Set(key, "Quotes", REG_SZ, "say \"hi\" \\ back\\" + sz);
  Set(key, "Expand", REG_EXPAND_SZ, "%WINDIR%\\\x94\x5C" + sz);      // 能
  Set(key, "Multi", REG_MULTI_SZ, "a" + sz + "\x97\x5C" + sz + sz);  // 予
  // The explicit length is needed because the data starts with a NUL; without it the string would
  // be empty.
  Set(key, "Binary", REG_BINARY, std::string("\x00\xFF\x5C\x0A", 4));
  // One byte short of a DWORD; written as a dword: number it would come back as four bytes.
  Set(key, "ShortDword", REG_DWORD, "\x01\x02\x03");
  Set(key, "Dword", REG_DWORD, "\x78\x56\x34\x12");
  Set(key, "Qword", 11, "12345678");
  Set(key, "OddType", 0x12345, "x");
  Set(key, "", REG_SZ, "default" + sz);
  Set(key, "\x95\x5C\"q\\", REG_SZ, "name with a 0x5C trail, a quote, a backslash" + sz);
  Set(key, "Half", REG_SZ, "\x81\x20" + sz);  // a lead byte before a byte that is no trail
  HKEY sub = nullptr;
  // Makes two levels, not three: the first 0x5C is the trail byte of the first character, and only
  // the one before "deeper" separates keys.
  ASSERT_EQ(RegCreateKeyExA(key, "\x83\x5C\x83\x74\x83\x67\\deeper", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  Set(sub, "v", REG_SZ, "\x95\x5C" + sz);
  RegCloseKey(sub);
  RegCloseKey(key);

  // Must be taken before the loop, whose first step empties the store.
  const std::vector<RegistryRow> before = RegistrySnapshot(top);
  std::vector<std::string> skipped;
  const std::string text = ExportRegistryKey(top, &skipped);
  EXPECT_TRUE(skipped.empty());
  // 表示ソフト is written as it is, without a backslash after either trail byte.
  EXPECT_NE(text.find("\"Display\"=\"\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67\"\r\n"),
            std::string::npos)
      << text;

  // Replayed twice: no change creeps in on a second round either.
  std::string replayed = text;
  // Round one loads the first export, round two loads what round one exported.
  for (int round = 0; round < 2; ++round) {
    ResetRegistryStore();
    const std::string file = TempPath("roundtrip") + ".reg";
    WriteFileBytes(file, replayed);
    std::string error;
    ASSERT_TRUE(LoadRegFile(file, &error)) << error << "\n" << replayed;
    RemovePath(file);
    EXPECT_EQ(RegistrySnapshot(top), before) << replayed;
    replayed = ExportRegistryKey(top);
    EXPECT_EQ(replayed, text);
  }
}

TEST_F(RegExportRoundTrip, NamesAFileCannotHoldAreLeftOutAndNamed) {
  const std::string top = "SOFTWARE\\Veltran\\Odd";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, top.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The length 2 takes in the literal's own NUL, so the data is "x" with its terminator.
  Set(key, "line\nfeed", REG_SZ, std::string("x", 2));
  Set(key, "kept", REG_SZ, std::string("y", 2));
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExA(key, "bad\nkey", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(key);
  std::vector<std::string> skipped;
  const std::string text = ExportRegistryKey(top, &skipped);
  // Each message gives the path of the parent key, not the name left out, and the value comes
  // before the subkey.
  EXPECT_EQ(skipped, (std::vector<std::string>{
                         top + ": a value name a registry file cannot hold",
                         top + ": a subkey name a registry file cannot hold"}));
  EXPECT_EQ(text, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + top + "]\r\n\"kept\"=\"y\"\r\n\r\n");
  std::vector<RegFileEntry> entries;
  std::string error;
  EXPECT_TRUE(ParseRegFileText(text, "t.reg", &entries, &error)) << error;
}

}  // namespace
