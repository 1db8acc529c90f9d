// Writes the seed inputs of the path-macro fuzz target into the folder given: a text for
// each row of the macro table, with the broken forms beside the sound ones.
#include <string>
#include <vector>

#include "seed_files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<std::string> seeds = {
      "$(WINDIR)\\system.ini",
      "$(WINSYS)\\$(WINDIR)",
      "$(WINTMP)\\x",
      "$(UNKNOWN)\\bin\\x.exe",
      "a$(UNKNOWN)\\b",
      "$(QKTXR)\\$(TXREXECDRV)",
      "$(COMMONDOCS)\\$(PROGRAMFILES)\\Acme",
      "$(REG_HKLM_SOFTWARE\\Fuzz_Serial)\\bin",
      "$(REG_HKLM_SOFTWARE\\Fuzz_Nested)",
      "$(REG_HKLM_SOFTWARE\\Fuzz_Self)",
      "$(REG_HKLM_SOFTWARE\\Fuzz_Full)",
      "$(REG2_HKCU;Software\\Fuzz_App;Install_Dir)",
      "$(REGEX_#_HKLM#SOFTWARE\\Fuzz#Serial#-)",
      "$(REGEX_<US>_HKCU_Software\\Fuzz_App_Install_Dir)",
      "$(REGEX__HKLM_x)",
      "$(ENV_FUZZTEMP)\\x$(ENV_A(B))",
      "$(ENV_FUZZLOOP)",
      "$(ENV_FUZZLONG)",
      "$(ENV_((((",
      "$(INIEX_|_F:\\app.ini|Main|Serial|-)",
      "$(INIEX_|_F:\\app.ini|Main|Self)",
      "$(INIEX_|_F:\\app.ini|Main|Missing|<EMPTY>)",
      "$(REG_HKLM_no_close",
      "\x81$(WINDIR)\x83\x5F$(REG_HKLM_SOFTWARE\\Fuzz\x83\x5F_Serial)",
      "$(INIEX_|_F:\\app.ini|\x95\x5C|\x83\x5C)$(INIEX_|_$(INIEX_|_F:\\app.ini|\x95\x5C|\x83\x61)"
      "\\..\\app.ini|Main|Dir)",
      "$(ENV_FUZZJP)\\\x83\x5C$(WINTMP)",
  };
  SeedFolder folder("macros_seeds", argv[1]);
  for (size_t i = 0; i < seeds.size(); ++i) folder.Write("seed-" + std::to_string(i), seeds[i]);
  return folder.status();
}
