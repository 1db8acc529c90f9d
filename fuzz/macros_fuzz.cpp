// Fuzzes ExpandMacros over arbitrary texts with a fixture registry (a value holding a macro
// among them), an INI file on a mapped drive and environment variables, one of which holds
// its own macro. The expansion must end, never read or write out of bounds, and answer as
// its rounds taken one by one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tav/platform.h"
#include "tav/regfile.h"
#include "textcodec/path_macros.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

void SetUpFixtures() {
  char dir[] = "/tmp/tavilon-macros-fuzz-XXXXXX";
  if (!mkdtemp(dir)) abort();
  const std::string folder = dir;
  WriteText(
      folder + "/app.ini",
      "[Main]\r\nDir=C:\\Apps\\X\r\nSerial=A-B-C\r\nSelf=$(INIEX_|_F:\\app.ini|Main|Self)x\r\n"
      // Code page 932 names whose second bytes are 5C and a letter: [表], ソ=, ヂ=.
      "[\x95\x5C]\r\n\x83\x5C=\x95\x5C\x8E\xA6\r\n\x83\x61=F:\\\x83\x5C\r\n");
  WriteText(
      folder + "/fixture.reg",
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\Kelvoran]\r\n"
      "\"InstallPath\"=\"D:\\\\Kelvoran\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
      "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fuzz]\r\n"
      "\"Serial\"=\"12-34-56\"\r\n"
      "\"Nested\"=\"$(WINDIR)\\\\$(REG_HKLM_SOFTWARE\\\\Fuzz_Serial)\"\r\n"
      "\"Self\"=\"$(REG_HKLM_SOFTWARE\\\\Fuzz_Self)$(REG_HKLM_SOFTWARE\\\\Fuzz_Self)\"\r\n"
      "\"Full\"=hex:" +
          [] {
            std::string hex;
            for (int i = 0; i < 1024; ++i) hex += i ? ",41" : "41";
            return hex;
          }() +
          "\r\n\r\n"
          "[HKEY_CURRENT_USER\\Software\\Fuzz_App]\r\n"
          "\"Install_Dir\"=\"E:\\\\App\"\r\n");
  std::string error;
  if (!LoadRegFile(folder + "/fixture.reg", &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    abort();
  }
  setenv("TAVILON_DRIVES", ("F=" + folder).c_str(), 1);
  setenv("FUZZTEMP", "C:\\T", 1);
  setenv("FUZZJP", "C:\\\xe8\xa1\xa8\xe7\xa4\xba\xe3\x82\xbd", 1);  // C:\表示ソ, UTF-8 on the host
  setenv("FUZZLOOP", "$(ENV_FUZZLOOP)$(ENV_FUZZLOOP)", 1);
  setenv("FUZZLONG", std::string(600, 'L').c_str(), 1);
  setenv("TMP", std::string(300, 'T').c_str(), 1);  // GetTempPathA fails: too long
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetUpFixtures();
    return true;
  }();
  (void)ready;
  // Texts are C strings where they meet the system calls; keep inputs modest.
  if (size > 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string once = ExpandFirstMacro(text);
  bool complete = false;
  const std::string all = ExpandMacros(text, &complete);
  // The same as ExpandFirstMacro round after round up to the bound, which ExpandMacros
  // takes in fewer walks where it can.
  std::string rounds = text;
  bool ended = false;
  for (size_t round = 0, bound = MacroRoundBound(text); round < bound && !ended; ++round) {
    std::string next = ExpandFirstMacro(rounds);
    ended = next == rounds;
    rounds.swap(next);
  }
  if (!ended) ended = ExpandFirstMacro(rounds) == rounds;
  if (all != rounds || complete != ended) abort();
  // Each round adds at most one replacement of 260 bytes (less what it replaces).
  if (all.size() > text.size() + MacroRoundBound(text) * 260) abort();
  if (once.size() > text.size() + 260) abort();
  return 0;
}
