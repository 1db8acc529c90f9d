// The path macros over a registry fixture, an INI fixture and the environment: every row
// of the macro table and its edge cases, the same assertions on both builds.
#include "textcodec/path_macros.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tests/support/registry_seed.h"
#include "tests/support/test_files.h"
#include "tests/support/win32_folder.h"

namespace {

const char kKey[] = "SOFTWARE\\TavilonMacroTest";
const char kProductKey[] = "SOFTWARE\\Veltran\\Kelvoran";

class PathMacros : public ::testing::Test {
 protected:
  void SetUp() override {
    // What a run that stopped half-way left goes first.
    for (const char* key : {kMakerKey, kKey, "HKCU\\Software\\TavilonMacro_App",
                            "HKCU\\Software\\TavilonMacroX"}) {
      ASSERT_TRUE(DeleteRegistryTree(key)) << key << " cannot be removed";
    }
    std::string full(1024, 'b');    // fills the read buffer, no NUL
    std::string tooBig(1025, 'c');  // larger than the buffer
    seed_.Text(kKey, "Serial", "12-34-56")
        .Text(kKey, "Plain", "1234")
        .Text(kKey, "Marked", "1<EMPTY>2")
        .Text(kKey, "Under_Score", "us")
        .Text(kKey, "Long", std::string(300, 'a'))
        .Value(kKey, "Full", REG_BINARY, full)
        .Value(kKey, "TooBig", REG_BINARY, tooBig)
        .Text(kKey, "Nested", "$(UNKNOWN)in")
        .Value(kKey, "Lead", REG_BINARY, "a\x81")  // ends in a first byte
        .Text(std::string(kKey) + "\\\x83\x5F", "V", "dbcs")
        .Text("HKCU\\Software\\TavilonMacro_App", "Install_Dir", "D:\\App")
        .Text("HKCU\\Software\\TavilonMacroX", "Name", "nm");
    std::string error;
    ASSERT_TRUE(seed_.Apply(&error)) << error;
    WriteFileBytes(folder_.Host("app.ini"),
                   "[Main]\r\nDir=C:\\Apps\\X\r\nSerial = A-B-C\r\nMarked=A<EMPTY>B\r\n[Other]\r\nDir=other\r\n");
    ini_ = folder_.Win32("app.ini");
  }

  RegistrySeed seed_;
  Win32Folder folder_;
  std::string ini_;
  SavedEnv saved_{"TMP", "TavMacroTemp", "TavMacro(B)", "TavMacroLoop", "TavMacroLead",
                  "TavMacroDollar", "TavMacroOpen"};
};

struct Case {
  std::string text;
  std::string expanded;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(ExpandMacros(c.text), c.expanded) << c.text;
}

TEST_F(PathMacros, FolderRowsAndTheLeadingBackslashRule) {
  const std::string windows = Folder(GetWindowsDirectoryA);
  const std::string system = Folder(GetSystemDirectoryA);
  ASSERT_FALSE(windows.empty());
  SetEnvironmentVariableA("TMP", "C:\\TEMP");
  ExpectAll({
      {"$(WINDIR)", windows},
      {"$(WINDIR)\\x.ini", windows + "\\x.ini"},
      {"$(WINSYS)\\drivers", system + "\\drivers"},
      {"$(WINTMP)", "C:\\TEMP"},
      {"$(WINTMP)\\f", "C:\\TEMP\\f"},
      {"$(UNKNOWN)\\bin\\x.exe", "bin\\x.exe"},
      {"a$(UNKNOWN)\\b", "a\\b"},
      {"$(UNKNOWN)$(UNKNOWN)\\c", "c"},
      {"$(FOO)", "$(FOO)"},
      {"no macro", "no macro"},
      {"", ""},
      // A lead byte before "$" makes "$(" no opener.
      {"\x81$(WINDIR)", "\x81$(WINDIR)"},
  });
  // The lowest row first, wherever it stands.
  EXPECT_EQ(ExpandFirstMacro("$(WINSYS)\\$(WINDIR)"), "$(WINSYS)\\" + windows);
  EXPECT_EQ(ExpandMacros("$(WINSYS)\\$(WINDIR)"), system + "\\" + windows);
  EXPECT_EQ(ExpandFirstMacro("$(FOO)"), "$(FOO)");
  // Row order, not text order: each call takes the lowest row present.
  SetEnvironmentVariableA("TavMacroTemp", "E");
  std::string text =
      "$(ENV_TavMacroTemp)-$(REG_HKLM_SOFTWARE\\Missing_V)-$(UNKNOWN)-$(WINTMP)-"
      "$(WINTMP)";
  const std::vector<std::string> steps = {
      "$(ENV_TavMacroTemp)-$(REG_HKLM_SOFTWARE\\Missing_V)-$(UNKNOWN)-C:\\TEMP-$(WINTMP)",
      "$(ENV_TavMacroTemp)-$(REG_HKLM_SOFTWARE\\Missing_V)-$(UNKNOWN)-C:\\TEMP-C:\\TEMP",
      "$(ENV_TavMacroTemp)-$(REG_HKLM_SOFTWARE\\Missing_V)--C:\\TEMP-C:\\TEMP",
      "$(ENV_TavMacroTemp)-%NOTFOUND%--C:\\TEMP-C:\\TEMP",
      "E-%NOTFOUND%--C:\\TEMP-C:\\TEMP",
  };
  for (const std::string& step : steps) {
    text = ExpandFirstMacro(text);
    EXPECT_EQ(text, step);
  }
  SetEnvironmentVariableA("TMP", "C:\\");
  EXPECT_EQ(ExpandMacros("$(WINTMP)"), "C:");
}

TEST_F(PathMacros, InstallPathRows) {
  EXPECT_EQ(GetInstallPath(), "");
  ExpectAll({
      {"$(QKTXR)\\x", "x"},
      {"$(TXREXECDRV)\\y", "C:\\y"},
  });
  RegistrySeed product;
  product.Text(kProductKey, "InstallPath", "D:\\Kelvoran");
  std::string error;
  ASSERT_TRUE(product.Apply(&error)) << error;
  EXPECT_EQ(GetInstallPath(), "D:\\Kelvoran");
  ExpectAll({
      {"$(QKTXR)\\x", "D:\\Kelvoran\\x"},
      {"$(TXREXECDRV)\\y", "D:\\Kelvoran\\y"},
  });
  RegistrySeed relative;
  relative.Text(kProductKey, "InstallPath", "Kelvoran");
  ASSERT_TRUE(relative.Apply(&error)) << error;
  EXPECT_EQ(ExpandMacros("$(TXREXECDRV)\\y"), "C:\\y");
}

TEST_F(PathMacros, RegistryRows) {
  const std::string key = kKey;
  ExpectAll({
      {"$(REG_HKLM_SOFTWARE\\Missing_Path)\\bin", "%NOTFOUND%bin"},
      {"$(REG_HKLM_" + key + "_Missing)\\bin", "%NOTFOUND%bin"},
      {"$(REG_HKLM_" + key + "_Plain)\\bin", "1234\\bin"},
      {"$(REG_HKLM_" + key + "_Under_Score)", "us"},
      {"$(REG_OTHER_" + key + "_Plain)", "1234"},       // any other hive name: HKLM
      {"$(REG_HKCU_" + key + "_Plain)", "%NOTFOUND%"},  // names are case-sensitive
      {"$(REG_hkcu_" + key + "_Plain)", "1234"},
      {"$(REG_HKLM_" + key + "\\\x83\x5F_V)", "dbcs"},  // '_' as a trail byte stays
      {"$(REG2_HKCU;Software\\TavilonMacro_App;Install_Dir)", "D:\\App"},
      {"$(REG2_HKLM;" + key + ";Plain)", "1234"},
      {"$(REGEX_#_HKLM#" + key + "#Serial#-)", "123456"},
      {"$(REGEX_#_HKLM#" + key + "#Plain#-)", "1234"},
      {"$(REGEX_#_HKLM#" + key + "#Serial#<EMPTY>)", "12-34-56"},
      // "<EMPTY>" as the removal text removes nothing, not the text "<EMPTY>".
      {"$(REGEX_#_HKLM#" + key + "#Marked#<EMPTY>)", "1<EMPTY>2"},
      {"$(REGEX_#_HKLM#" + key + "#Marked#EMPTY)", "1<>2"},
      {"$(REGEX_#_HKLM#" + key + "#Serial)", "12-34-56"},
      {"$(REGEX_--_HKLM--" + key + "--Serial--34)", "12--56"},
      {"$(REGEX_<US>_HKCU_Software\\TavilonMacroX_Name)", "nm"},
      {"$(REGEX_#_HKLM#" + key + "#Missing#-)\\x", "%NOTFOUND%x"},
      // Values are cut to 260; one filling the 1024-byte buffer ends there; a larger one
      // cannot be read.
      {"$(REG_HKLM_" + key + "_Long)", std::string(260, 'a')},
      {"$(REG_HKLM_" + key + "_Full)", std::string(260, 'b')},
      {"$(REG_HKLM_" + key + "_TooBig)", "%NOTFOUND%"},
      // Replacements are expanded in turn.
      {"$(REG_HKLM_" + key + "_Nested)", "in"},
  });
}

TEST_F(PathMacros, EnvironmentAndIniRows) {
  SetEnvironmentVariableA("TavMacroTemp", "C:\\T");
  SetEnvironmentVariableA("TavMacro(B)", "paren");
  ExpectAll({
      {"$(ENV_TavMacroTemp)\\x", "C:\\T\\x"},
      {"x$(ENV_TavMacroTemp)y", "xC:\\Ty"},
      {"$(ENV_TavMacro(B))", "paren"},
      {"$(ENV_TavMacroTemp", "C:\\T"},  // runs to the end of the text
      {"$(INIEX_|_" + ini_ + "|Main|Dir|<EMPTY>)", "C:\\Apps\\X"},
      {"$(INIEX_|_" + ini_ + "|MAIN|dir)\\y", "C:\\Apps\\X\\y"},
      {"$(INIEX_|_" + ini_ + "|Main|Serial|-)", "ABC"},
      {"$(INIEX_|_" + ini_ + "|Main|Marked|<EMPTY>)", "A<EMPTY>B"},
      {"$(INIEX_|_" + ini_ + "|Main|Missing|<EMPTY>)\\z", "%NOTFOUND%\\z"},
      {"$(INIEX_|_" + ini_ + "|Nowhere|Dir)", "%NOTFOUND%"},
      {"$(INIEX_|_" + folder_.Win32("none.ini") + "|Main|Dir)", "%NOTFOUND%"},
  });
  SetEnvironmentVariableA("TavMacroTemp", nullptr);
  EXPECT_EQ(ExpandMacros("$(ENV_TavMacroTemp)\\x"), "%TavMacroTemp%\\x");
}

TEST_F(PathMacros, ExpansionAlwaysEnds) {
  const std::string key = kKey;
  // Without its closing parenthesis a macro and the rest stay as they are.
  ExpectAll({
      {"$(REG_HKLM_" + key + "_Plain", "$(REG_HKLM_" + key + "_Plain"},
      {"$(INIEX_|_x|y", "$(INIEX_|_x|y"},
      {"a$(REGEX_#_b$(UNKNOWN)", "a$(REGEX_#_b"},
  });
  // Every macro of a text expands, however many it holds: the bound counts them.
  const std::string windows = ExpandMacros("$(WINDIR)");
  for (size_t count : {255u, 300u, 1000u}) {
    std::string many, want;
    for (size_t i = 0; i < count; ++i) {
      many += "$(WINDIR);";
      want += windows + ";";
    }
    bool complete = false;
    EXPECT_EQ(ExpandMacros(many, &complete), want) << count;
    EXPECT_TRUE(complete) << count;
  }
  EXPECT_EQ(MacroRoundBound("\x81$(a$(b$"), kMaxMacroRounds + 1u) << "characters, not bytes";
  // A value that holds its own macro grows by one character a round, up to the bound,
  // and the expansion tells that the bound ended it.
  SetEnvironmentVariableA("TavMacroLoop", "$(ENV_TavMacroLoop)x");
  bool complete = true;
  const std::string looped = ExpandMacros("$(ENV_TavMacroLoop)", &complete);
  EXPECT_EQ(looped, "$(ENV_TavMacroLoop)" + std::string(kMaxMacroRounds + 1, 'x'));
  EXPECT_FALSE(complete);
  // A chain of values, each naming the next: complete when its last step is the bound's
  // last round, cut one step further.
  const auto link = [](int k) { return "TavMacroChain" + std::to_string(k); };
  for (int k = 0; k <= kMaxMacroRounds + 1; ++k)
    SetEnvironmentVariableA(link(k).c_str(), ("$(ENV_" + link(k + 1) + ")").c_str());
  SetEnvironmentVariableA(link(kMaxMacroRounds).c_str(), "end");
  EXPECT_EQ(ExpandMacros("$(ENV_" + link(0) + ")", &complete), "end");  // 257 rounds
  EXPECT_TRUE(complete);
  SetEnvironmentVariableA(link(kMaxMacroRounds).c_str(), ("$(ENV_" + link(kMaxMacroRounds + 1) + ")").c_str());
  SetEnvironmentVariableA(link(kMaxMacroRounds + 1).c_str(), "end");
  EXPECT_EQ(ExpandMacros("$(ENV_" + link(0) + ")", &complete), "$(ENV_" + link(kMaxMacroRounds + 1) + ")");
  EXPECT_FALSE(complete);
  for (int k = 0; k <= kMaxMacroRounds + 1; ++k) SetEnvironmentVariableA(link(k).c_str(), nullptr);
  SetEnvironmentVariableA("TavMacroLoop", nullptr);
}

// ExpandMacros takes the macros of one row in one pass where it can: its answer, and
// whether it came to the end, are those of ExpandFirstMacro called round after round up to
// the bound, also where a replacement makes a new macro with what stands around it, holds
// a macro, ends in the first byte of a double-byte character or drops a backslash.
TEST_F(PathMacros, OnePassAnswersAsRoundAfterRound) {
  const auto roundByRound = [](std::string text, bool* complete) {
    const size_t bound = MacroRoundBound(text);
    for (size_t round = 0; round < bound; ++round) {
      std::string next = ExpandFirstMacro(text);
      if (next == text) {
        *complete = true;
        return text;
      }
      text.swap(next);
    }
    *complete = ExpandFirstMacro(text) == text;
    return text;
  };
  SetEnvironmentVariableA("TavMacroLead", "a\x81");
  SetEnvironmentVariableA("TavMacroDollar", "x$");
  SetEnvironmentVariableA("TavMacroOpen", "$(");
  SetEnvironmentVariableA("TavMacroTemp", "E");
  SetEnvironmentVariableA("TavMacroLoop", "$(ENV_TavMacroLoop)x");
  const std::string key = kKey;
  const std::vector<std::string> pieces = {
      "$(", "$(WINDIR)", "$(UNKNOWN)", "$(WINTMP)", "\\", "a", "(", ")", "$", "\x81",
      "WINDIR)", "$(WIN", "DIR)", "$(ENV_TavMacroLead)", "$(ENV_TavMacroDollar)",
      "$(ENV_TavMacroOpen)", "$(ENV_TavMacroTemp)", "$(REG_HKLM_" + key + "_Nested)",
      "$(REG_HKLM_" + key + "_Serial)", "$(REG_HKLM_" + key, "_", "$(INIEX_|_" + ini_ + "|Main|Dir)",
      "$(PROGRAMFILES)", "$(ENV_TavMacroLoop)", "$(REG_HKLM_" + key + "_Lead)"};
  std::vector<std::string> texts = {
      "$$(UNKNOWN)(WINDIR)", "$(WIN$(UNKNOWN)DIR)", "$(UNKNOWN)\\a$(UNKNOWN)\\b",
      "$(ENV_TavMacroLead)$(ENV_TavMacroLead)$(WINDIR)", "$(ENV_TavMacroDollar)(WINDIR)",
      "$(ENV_TavMacroOpen)WINDIR)", "$(REG_HKLM_x_y$(UNKNOWN)$(UNKNOWN)",
      "$(ENV_TavMacroTemp)$(ENV_TavMacroLoop)$(ENV_TavMacroTemp)",
      "$(REG_HKLM_" + key + "_Lead)$(REG_HKLM_" + key + "_Lead)$(WINDIR)",
      // The first INIEX macro leaves "$(REG_", whose argument then ends at the second's ")".
      "$(REG$(INIEX_|_" + ini_ + "|Main|Dir|C:\\Apps\\X)_HKLM_" + key + "_$(INIEX_|_" + ini_ +
          "|Main|Dir))"};
  std::mt19937 random(6);
  for (int n = 0; n < 400; ++n) {
    std::string text;
    for (int k = static_cast<int>(random() % 14); k > 0; --k) text += pieces[random() % pieces.size()];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    bool wantComplete = false, complete = true;
    const std::string want = roundByRound(text, &wantComplete);
    EXPECT_EQ(ExpandMacros(text, &complete), want) << text;
    EXPECT_EQ(complete, wantComplete) << text;
  }
}

}  // namespace
