// Writes the seed inputs of the model lookup fuzzer into the folder given: a piece-size
// byte, a key file, a NUL, a catalogue.
#include <string>

#include "seed_files.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string seeds[] = {
      std::string("\x07KV7A24\r\n", 9) + std::string(1, '\0') +
          "KV7A24 \tblank\tx\rKV7A24\t\tKV7-9\tnote\tmore\nKV7A24\tlater\tK\n",
      std::string("\x00  KV3D23 \n", 11) + std::string(1, '\0'),
      std::string("\x3F") + std::string(1030, 'K') + std::string(1, '\0') + std::string(126, 'K') +
          "\t" + std::string(125, 'p') + "\x8A\xBF" + "\t" + std::string(300, 'n') + "\r",
      std::string("\x01\x8A\xBF\x95\x5C\n", 6) + std::string(1, '\0') +
          "\x8A\xBF\x95\x5C\t\x82\x60\t\x82",
  };
  SeedFolder folder("model_catalogue_seeds", argv[1]);
  int i = 0;
  for (const std::string& s : seeds) folder.Write("seed-" + std::to_string(i++), s);
  return folder.status();
}
