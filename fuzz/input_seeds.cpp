// Writes the seed files of the input fuzz targets: `input_seeds KIND FOLDER`, KIND one of
// reg, wmi, bios-ext, capture. The seeds are small valid inputs and a few near misses.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "seed_files.h"

namespace {

// Adjacent literals join into one seed, so only the commas separate entries, and a dropped comma
// would merge two seeds silently. The fourth has code page 932 characters whose second byte is 5C,
// the same byte as a backslash; the last has digits that are not hex.
const char* const kReg[] = {
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\Kelvoran]\r\n"
    "\"ModelName\"=\"KV-7 Kestrel\"\r\n\"ModelType\"=\"KV7-2410JP\"\r\n\"ModelRev\"=\"C02\"\r\n",
    "Windows Registry Editor Version 5.00\r\n\r\n[HKLM\\SOFTWARE\\A\\B]\r\n@=\"default\"\r\n"
    "\"d\"=dword:0000002a\r\n\"b\"=hex:00,01,02,\\\r\n  03,04\r\n\"e\"=hex(2):25,00,41,00,00,00\r\n"
    "\"m\"=hex(7):61,00,00,00,00,00\r\n\"q\"=hex(b):01,02,03,04,05,06,07,08\r\n\"x\"=-\r\n"
    "[-HKLM\\SOFTWARE\\A\\B]\r\n",
    "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n[HKCU\\S]\r\n\"q\\\"\\\\\"=\"a\\\"b\"\r\n",
    "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\\x95\x5C\x8E\xA6]\r\n\"\x83\x5C\"=\"\x95\x5C\"\r\n",
    "REGEDIT4\r\n; comment\r\n[HKLM\\A]\r\n\"v\"=hex:zz\r\n",
};

// The later entries are edge cases: a class with no instances, a number too large for a double,
// and one property given twice.
const char* const kWmi[] = {
    "{\"namespaces\": {\"\\\\\\\\.\\\\root\\\\QK_WMI\": {\"QK_AssetInfo\": [{\"UserName\": "
    "\"\xE5\xB1\xB1\xE7\x94\xB0\", \"Phone\": \"03\", \"Place\": null, \"AssetNo\": \"A1\", "
    "\"Lease\": \"20271231000000.000000+540\"}]}, \"root\\\\cimv2\": {\"Win32_ComputerSystem\": "
    "[{\"Manufacturer\": \"Veltran\", \"Model\": \"KV-7\", \"Roles\": [\"a\", 1, true]}]}}}",
    "{\"namespaces\": {\"root/x\": {\"C\": []}}}",
    "{\"namespaces\": {\"root\": {\"C\": [{\"P\": 1e400}]}}}",
    "{\"namespaces\": {\"root\": {\"C\": [{\"P\": \"a\", \"P\": \"b\"}]}}}",
};

// The last seed spells its NUL as a JSON escape, six ordinary characters, so main's copy from a C
// string is not cut short there.
const char* const kBiosExt[] = {
    "{\"requests\": [{\"code\": \"0x80000000\", \"index\": 0, \"ok\": true, \"status\": "
    "\"0x00000003\"}, {\"code\": \"0x80000001\", \"index\": 1, \"text\": \"KV-7\"}, "
    "{\"code\": 2147483650, \"index\": 4, \"text\": \"\xE6\x97\xA5\xE6\x9C\xAC BIOS\"}, "
    "{\"code\": \"0x80000002\", \"index\": 2, \"ok\": false, \"status\": 264}]}",
    "{\"requests\": []}",
    "{\"requests\": [{\"code\": 1, \"index\": 0, \"text\": \"\\u0000\"}]}",
};

// Records for the capture round trip (see capture_roundtrip_fuzz.cpp).
std::string CaptureSeed(int n) {
  std::string s;
  // A key record is a 0 byte, the parent, the name length and the name: "Kelvoran" takes 3 + 8 =
  // 11 bytes. Lengths fill one byte, so a name over 255 bytes would get a wrong length.
  auto key = [&](int parent, const std::string& name) {
    s += '\0';
    s += static_cast<char>(parent);
    s += static_cast<char>(name.size());
    s += name;
  };
  // A value record starts with a 1 byte and carries two lengths, one before the name and one
  // before the data. "Flags" with four data bytes takes 4 + 5 + 1 + 4 = 14.
  auto value = [&](int k, int type, const std::string& name, const std::string& data) {
    s += '\1';
    s += static_cast<char>(k);
    s += static_cast<char>(type);
    s += static_cast<char>(name.size());
    s += name;
    s += static_cast<char>(data.size());
    s += data;
  };
  if (n == 0) {
    key(0, "Kelvoran");
    // The explicit count keeps the NUL in the data; without it the string would end before it.
    value(1, 1, "ModelName", std::string("KV-7\0", 5));
    value(1, 4, "Flags", std::string("\x01\x00\x00\x00", 4));
  } else if (n == 1) {
    key(0, "\x83\x5C\x83\x74\x83\x67");
    value(1, 1, "\x95\x5C", std::string("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67\0", 11));
    // 81 is a code page 932 lead byte, here followed by the terminator instead of a second byte.
    value(1, 1, "lone", std::string("ab\x81\0", 4));
    value(0, 5, "multi", std::string("a\0b\0\0", 5));
  } else {
    value(0, 1, "lf", std::string("1\r\n2\0", 5));
    value(0, 6, "q", "12345678");
    value(0, 3, "", std::string("\0\\\"", 3));
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: input_seeds reg|wmi|bios-ext|capture FOLDER\n");
    return 2;
  }
  const std::string kind = argv[1];
  std::vector<std::string> seeds;
  if (kind == "reg") {
    for (const char* s : kReg) seeds.push_back(s);
  } else if (kind == "wmi") {
    for (const char* s : kWmi) seeds.push_back(s);
  } else if (kind == "bios-ext") {
    for (const char* s : kBiosExt) seeds.push_back(s);
  } else if (kind == "capture") {
    // The bound matches CaptureSeed's branches; a larger n would repeat the last one.
    for (int n = 0; n < 3; ++n) seeds.push_back(CaptureSeed(n));
  } else {
    fprintf(stderr, "input_seeds: unknown kind %s\n", kind.c_str());
    return 2;
  }
  SeedFolder folder("input_seeds", argv[2]);
  // Names follow position, so reordering an array renames its files.
  for (size_t i = 0; i < seeds.size(); ++i) folder.Write("seed-" + std::to_string(i), seeds[i]);
  return folder.status();
}
