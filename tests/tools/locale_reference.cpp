// Records the system's native language names (locale information of kind 4) for every
// language id that has one, with the language's ANSI code page, as "id<TAB>code page<TAB>
// name" lines, the name in UTF-8. Run under Wine:
//   wine locale_reference.exe platform/posix/data/locale_names.txt
// Natively it lists what the POSIX layer answers, for comparing the two builds.
#include <cstdio>
#include <string>

#include "tav/platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: locale_reference OUTPUT\n");
    return 2;
  }
  std::string text =
      "# Native language names (GetLocaleInfoA, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP),\n"
      "# recorded from the system in UTF-16 and written as UTF-8: language id, the language's\n"
      "# ANSI code page (LOCALE_IDEFAULTANSICODEPAGE), name.\n";
  for (unsigned id = 0; id <= 0xFFFF; ++id) {
    WCHAR wide[256];
    int n = GetLocaleInfoW(id, LOCALE_SNATIVELANGNAME, wide, 256);
    if (n <= 1) continue;
    char utf8[1024];
    int m = WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, utf8, sizeof utf8, nullptr, nullptr);
    if (m <= 0) continue;
    char page[16] = "0";
    GetLocaleInfoA(id, LOCALE_IDEFAULTANSICODEPAGE, page, sizeof page);
    char head[32];
    snprintf(head, sizeof head, "%04x\t%s\t", id, page);
    text += head;
    text.append(utf8, static_cast<size_t>(m));
    text += "\n";
  }
  FILE* f = fopen(argv[1], "wb");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return 0;
}
