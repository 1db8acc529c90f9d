// Fuzzes the registry-file reader over arbitrary file bytes and applies what it accepts
// to the store, then walks every key the store holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tav/regfile.h"

namespace {

// Every key below the root, so that a walk over names the reader let through ends.
void WalkAll(HKEY root) {
  std::vector<std::string> pending{""};
  size_t visited = 0;
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    if (++visited > 1000000) abort();  // a walk that does not end
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD size = sizeof name;
      if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      if (size == 0) abort();  // an empty name would open the same key again
      pending.push_back(path.empty() ? std::string(name, size) : path + "\\" + std::string(name, size));
    }
    RegCloseKey(key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<RegFileEntry> entries;
  std::string error;
  const bool ok = ParseRegFileText(bytes, "fuzz.reg", &entries, &error);
  if (!ok && error.empty()) abort();
  if (!ok && !entries.empty()) abort();
  for (const RegFileEntry& e : entries) {
    for (const std::string& name : e.path) {
      if (name.empty() || name.find('\0') != std::string::npos) abort();
    }
    if (e.name.find('\0') != std::string::npos) abort();
  }
  ResetRegistryStore();
  if (ok) {
    if (!LoadRegFileText(bytes, "fuzz.reg", &error)) abort();
    WalkAll(HKEY_LOCAL_MACHINE);
    WalkAll(HKEY_CURRENT_USER);
  }
  return 0;
}
