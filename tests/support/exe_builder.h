// Executable files built byte by byte for the file-information tests: PE (32- and 64-bit)
// images with a resource directory of version resources, NE files with a resource table,
// and version blocks in both the Unicode and the ANSI layout.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One string table of a version block: its key ("040904b0") and key-value pairs (UTF-8;
// written as UTF-16 in a Unicode block, as bytes in an ANSI one).
struct VersionStringTable {
  std::string key;
  std::vector<std::pair<std::string, std::string>> values;
};

struct VersionBlockFields {
  uint32_t fileMS = 0x00010002, fileLS = 0x00030004;
  uint32_t productMS = 0x00050006, productLS = 0x00070008;
  std::vector<VersionStringTable> tables;
  bool withTranslation = true;
  std::vector<uint8_t> translation = {0x09, 0x04, 0xB0, 0x04};  // the Translation value
};

// A VS_VERSIONINFO block: Unicode (PE) or ANSI (NE) layout.
std::string BuildVersionBlock(const VersionBlockFields& layout, bool unicode = true);

struct PeLayout {
  bool pe64 = false;
  uint32_t timeStamp = 0x3B7D8410;
  uint32_t checksum = 0x0001F2A3;
  // Version resources (type 16, name 1) by language id, in the directory's order.
  std::vector<std::pair<uint16_t, std::string>> versions;
};

// A PE image: MS-DOS stub, headers, one .rsrc section holding the resource directory.
std::string BuildPe(const PeLayout& layout);

// An MS-DOS header of 0x40 bytes ("MZ", the new-header offset at 0x3C), then rest.
std::string DosHeader(uint32_t newHeader, const std::string& rest = std::string());

// The resource table of an NE file besides the version block (type 0x8010, id 0x8001):
// other types before it, each with its number of names (ids 0x8001 up, each with bytes of
// its own), and names of the version type before id 0x8001 (ids 0x8002 up, each holding
// the decoy block).
struct NeLayout {
  unsigned alignShift = 4;
  std::vector<std::pair<uint16_t, uint16_t>> typesBefore;  // type id, number of names
  uint16_t versionNamesBefore = 0;
  std::string decoy;
};

// An NE file whose resource table holds the version block.
std::string BuildNe(const std::string& block, const NeLayout& layout);
std::string BuildNe(const std::string& block, unsigned alignShift = 4);

// Little-endian writes into a byte string, growing it as needed.
void Put16(std::string& bytes, size_t at, uint16_t v);
void Put32(std::string& bytes, size_t at, uint32_t v);
