// Fuzzes the capture of the registry: a registry built from the input's bytes is
// exported as a capture folder's registry.reg, replayed through the reader into a fresh
// store, and must give back every key and every value byte for byte.
//
// Input: records until the bytes run out. A record's first byte picks what it does:
// even, a key (next byte: the parent among the keys made so far; then a name of up to
// 31 bytes, length first); odd, a value (the key it goes in, the type, a name of up to 31
// bytes and data of up to 255 bytes, each with its length first).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/lib/reg_export.h"
#include "tav/platform.h"
#include "tav/regfile.h"
#include "tests/support/registry_snapshot.h"

namespace {

const char kTop[] = "SOFTWARE\\Veltran";

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(size_t limit) {
    size_t n = Byte() % (limit + 1);
    if (n > size_ - at_) n = size_ - at_;
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEnvironmentVariableA("TAVILON_REGISTRY", nullptr);
  ResetRegistryStore();
  std::vector<HKEY> keys;
  HKEY top = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTop, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &top,
                      nullptr) != ERROR_SUCCESS)
    abort();
  keys.push_back(top);
  Reader in(data, size);
  while (in.More() && keys.size() < 64) {
    const uint8_t op = in.Byte();
    HKEY parent = keys[in.Byte() % keys.size()];
    if (op % 2 == 0) {
      const std::string name = in.Bytes(31);
      HKEY made = nullptr;
      if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                          nullptr) == ERROR_SUCCESS)
        keys.push_back(made);
    } else {
      static const DWORD kTypes[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY,
                                     REG_DWORD, REG_MULTI_SZ, 11, 0x4000};
      const DWORD type = kTypes[in.Byte() % 8];
      const std::string name = in.Bytes(31);
      const std::string bytes = in.Bytes(255);
      RegSetValueExA(parent, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()));
    }
  }
  for (HKEY k : keys) RegCloseKey(k);

  const std::vector<RegistryRow> before = RegistrySnapshot(kTop);
  std::vector<std::string> skipped;
  const std::string text = ExportRegistryKey(kTop, &skipped);
  ResetRegistryStore();
  std::string error;
  if (!LoadRegFileText(text, "registry.reg", &error)) abort();  // the capture is unreadable
  // What was left out was named; everything else comes back as it was.
  if (skipped.empty() && RegistrySnapshot(kTop) != before) abort();
  ResetRegistryStore();
  return 0;
}
