// Writes the seed inputs of the SMBIOS fuzz target into the folder given: raw tables and
// dump files built from hand-made structures, some well formed, some broken.
#include <cstdio>
#include <string>
#include <vector>

#include "seed_files.h"
#include "tests/support/smbios_builder.h"

namespace {

std::vector<SmbiosStructure> Machine() {
  SmbiosStructure bios(0, 0x18);
  bios.String(0x04, "Vendor").String(0x05, " 1.02").String(0x08, "01/02/2003");
  bios.Byte(0x09, 0x0F).Dword(0x0A, 0x7FFFF990).Dword(0x0E, 0x00010001);
  bios.Byte(0x12, 0x03).Byte(0x13, 0x0D);
  SmbiosStructure system(1, 0x1B);
  system.String(0x04, "Maker").String(0x05, "Model 7").String(0x06, "Rev").String(0x07, "  SN");
  for (int i = 0; i < 16; ++i) system.Byte(0x08 + static_cast<size_t>(i), static_cast<uint8_t>(0x11 * i));
  system.Byte(0x18, 6);
  SmbiosStructure board(2, 0x0F);
  board.String(0x04, "Board maker").String(0x05, "B1").String(0x06, "v").String(0x07, "BSN");
  SmbiosStructure chassis(3, 0x15);
  chassis.Byte(0x05, 0x83).String(0x08, "Asset 1");
  return {bios, system, board, chassis, SmbiosStructure(127, 4)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: smbios_seeds FOLDER\n");
    return 2;
  }
  const std::vector<uint8_t> table = SmbiosTableBytes(Machine());

  // An SMBIOS 2.0 system structure and short BIOS and board structures.
  std::vector<uint8_t> old = SmbiosTableBytes(
      {SmbiosStructure(0, 0x09).String(0x04, "Old").Byte(0x09, 3),
       SmbiosStructure(1, 0x08).String(0x05, "Old model").String(0x07, "S"),
       SmbiosStructure(2, 0x06).String(0x04, "M"), SmbiosStructure(3, 0x06).Byte(0x05, 0x1A)});

  // Broken tails: a length below 4, an area past the end, an unterminated string set.
  std::vector<uint8_t> shortLength = table;
  shortLength.resize(shortLength.size() - 6);
  shortLength.insert(shortLength.end(), {4, 2, 0, 0, 0, 0});
  std::vector<uint8_t> pastEnd = table;
  pastEnd.resize(pastEnd.size() - 6);
  pastEnd.insert(pastEnd.end(), {4, 0x30, 0, 0, 1});
  std::vector<uint8_t> unterminated = table;
  unterminated.resize(unterminated.size() - 6);
  unterminated.insert(unterminated.end(), {4, 5, 0, 0, 1, 'a', 'b'});

  // Several instances and no end structure.
  std::vector<SmbiosStructure> many = Machine();
  many.pop_back();
  many.push_back(SmbiosStructure(1, 0x1B).String(0x07, "second"));

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } seeds[] = {
      {"raw-machine", table},
      {"raw-old", old},
      {"raw-short-length", shortLength},
      {"raw-past-end", pastEnd},
      {"raw-unterminated", unterminated},
      {"raw-many", SmbiosTableBytes(many)},
      {"dump32-machine", SmbiosDump32(table, 2, 7)},
      {"dump32-old", SmbiosDump32(old, 2, 0)},
      {"dump32-outside", SmbiosDump32(table, 2, 3, 0x1000)},
      {"dump64-machine", SmbiosDump64(table, 3, 2, 0)},
      {"dump64-larger-maximum", SmbiosDump64(table, 3, 0, 0, 0x20, 0x4000)},
  };
  SeedFolder folder("smbios_seeds", argv[1]);
  for (const auto& s : seeds) folder.Write(s.name, s.bytes);
  return folder.status();
}
