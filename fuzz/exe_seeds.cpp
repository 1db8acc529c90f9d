// Writes the seeds of the version-reader and header-walk fuzz targets: executables built
// by the tests' builder (PE 32 and 64, several languages, NE, LE, cut and lying headers).
#include <cstdio>
#include <string>
#include <vector>

#include "seed_files.h"
#include "tests/support/exe_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: exe_seeds DIR\n");
    return 2;
  }
  SeedFolder folder("exe_seeds", argv[1]);
  VersionBlockFields layout;
  layout.tables.push_back({"040904b0",
                         {{"CompanyName", "Veltran"},
                          {"FileDescription", "説明"},
                          {"FileVersion", "5.00.2195.1620"},
                          {"Comments", ""}}});
  const std::string block = BuildVersionBlock(layout);
  PeLayout pe;
  pe.versions = {{0x0407, block}, {0x0409, block}, {0x0411, block}};
  folder.Write("pe32", BuildPe(pe));
  pe.pe64 = true;
  folder.Write("pe64", BuildPe(pe));
  folder.Write("pe-bare", BuildPe(PeLayout()));
  folder.Write("ne", BuildNe(BuildVersionBlock(layout, false)));
  folder.Write("block-unicode", block);
  folder.Write("block-ansi", BuildVersionBlock(layout, false));
  folder.Write("le", DosHeader(0x40, "LE" + std::string(62, '\0')));
  folder.Write("negative-offset", DosHeader(0x80000000u));
  folder.Write("short", "MZ\x90");
  return folder.status();
}
