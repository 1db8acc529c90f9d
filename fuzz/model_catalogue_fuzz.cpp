// The model lookup over arbitrary bytes: the first byte chooses how the reads are cut into
// pieces, the bytes up to the first NUL are the key file, the rest is the catalogue.
// Every output must be a terminated text of at most 127 bytes that ends on a whole
// character.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "items/text_cut.h"
#include "storage/model_catalogue.h"

namespace {

class Pieces : public ByteSource {
 public:
  Pieces(const uint8_t* data, size_t size, size_t piece)
      : data_(data), size_(size), piece_(piece) {}
  bool Read(char* buffer, size_t capacity, size_t* got) override {
    size_t n = size_ - at_;
    if (n > capacity) n = capacity;
    if (n > piece_) n = piece_;
    if (n) memcpy(buffer, data_ + at_, n);
    at_ += n;
    *got = n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t piece_;
  size_t at_ = 0;
};

void CheckOutput(const char* text) {
  const void* end = memchr(text, 0, 128);
  if (!end) __builtin_trap();
  const std::string s(text);
  if (CutBeforeCharacter(s, 127) != s) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  const size_t keySize = nul ? static_cast<size_t>(nul - data) : size;
  char key[128], product[128], number[128], remark[128];
  memset(key, 'x', sizeof key);
  memset(product, 'x', sizeof product);
  memset(number, 'x', sizeof number);
  memset(remark, 'x', sizeof remark);
  product[0] = number[0] = remark[0] = 0;
  Pieces keyFile(data, keySize, piece);
  std::string search;
  if (!ReadModelKey(keyFile, key, &search)) return 0;
  CheckOutput(key);
  const size_t rest = nul ? size - keySize - 1 : 0;
  Pieces catalogue(nul ? nul + 1 : data, rest, piece);
  FindMachineModel(&catalogue, search, product, number, remark);
  CheckOutput(product);
  CheckOutput(number);
  CheckOutput(remark);
  return 0;
}
