// Writes the seeds of the version-reader and header-walk fuzz targets: executables built
// by the tests' builder (PE 32 and 64, several languages, NE, LE, cut and lying headers).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/exe_builder.h"

namespace {

void Save(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: exe_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  VersionBlockFields layout;
  layout.tables.push_back({"040904b0",
                         {{"CompanyName", "Veltran"},
                          {"FileDescription", "説明"},
                          {"FileVersion", "5.00.2195.1620"},
                          {"Comments", ""}}});
  const std::string block = BuildVersionBlock(layout);
  PeLayout pe;
  pe.versions = {{0x0407, block}, {0x0409, block}, {0x0411, block}};
  Save(dir, "pe32", BuildPe(pe));
  pe.pe64 = true;
  Save(dir, "pe64", BuildPe(pe));
  Save(dir, "pe-bare", BuildPe(PeLayout()));
  Save(dir, "ne", BuildNe(BuildVersionBlock(layout, false)));
  Save(dir, "block-unicode", block);
  Save(dir, "block-ansi", BuildVersionBlock(layout, false));
  std::string le(0x40, '\0');
  le[0] = 'M';
  le[1] = 'Z';
  Put32(le, 0x3C, 0x40);
  Save(dir, "le", le + "LE" + std::string(62, '\0'));
  std::string negative = le;
  Put32(negative, 0x3C, 0x80000000u);
  Save(dir, "negative-offset", negative);
  Save(dir, "short", "MZ\x90");
  return 0;
}
