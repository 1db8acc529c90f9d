// Writes the seeds of the text fuzz target: parameters, then the text, separator, quote
// and replacement, NUL-separated.
#include <cstddef>
#include <string>

#include "seed_files.h"

// The literal's bytes, NULs included, without the terminating one.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const struct {
    const char* name;
    std::string bytes;
  } seeds[] = {
      {"fields", Bytes("\x01\x20\x00\x00x, y,,z\0,\0\"\0+")},
      {"quoted", Bytes("\x02\x10\x00\x01x,\"a,b\" c,y\0,\0\"\0-")},
      {"dbcs", Bytes("\x00\x08\x00\x02\x95\x5C\\\x82\xA0\xB1 \x81\0\\\0\x81\0/")},
      {"numbers", Bytes("\xFF\x04\x00\x03 -2147483649\0")},
      {"hex", Bytes("\x00\xD0\x00\x03" "0x1Fabc\0" "12\0" "> \0" "&<>\"'")},
  };
  SeedFolder folder("text_seeds", argv[1]);
  for (const auto& seed : seeds) folder.Write(seed.name, seed.bytes);
  return folder.status();
}
