/*
 * Flattens a registry tree into rows that can be compared as plain data. A stack of paths replaces
 * recursion: each key popped adds its own row, then its values, and pushes its subkeys for later.
 * Subkeys are taken from the back, so the last one enumerated is visited first.
 */
#include "tests/support/registry_snapshot.h"

namespace {

// Tells a key's row from that of a default value, whose name is empty too.
constexpr DWORD kKeyRow = 0xFFFFFFFFu;

// Value i of the key; false past the last one.
bool ReadValue(HKEY key, DWORD i, std::string* name, DWORD* type, std::string* data) {
  std::string nameBuffer(16384, '\0');
  data->assign(4096, '\0');
  for (;;) {
    // Both sizes are set anew on each pass, because the call overwrites them with the lengths it
    // answers.
    DWORD nameSize = static_cast<DWORD>(nameBuffer.size());
    DWORD dataSize = static_cast<DWORD>(data->size());
    const LSTATUS rc = RegEnumValueA(key, i, &nameBuffer[0], &nameSize, nullptr, type,
                                     reinterpret_cast<BYTE*>(&(*data)[0]), &dataSize);
    // Grows only when the data is what did not fit: 10000 bytes fail against 4096, and the second
    // pass has room for exactly 10000.
    if (rc == ERROR_MORE_DATA && dataSize > data->size()) {
      data->assign(dataSize, '\0');
      continue;
    }
    if (rc != ERROR_SUCCESS) return false;
    name->assign(nameBuffer.data(), nameSize);
    data->resize(dataSize);
    return true;
  }
}

}  // namespace

std::vector<RegistryRow> RegistrySnapshot(const std::string& top) {
  std::vector<RegistryRow> rows;
  std::vector<std::string> pending{top};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    HKEY key = nullptr;
    // A key that cannot be opened adds no row, so a missing top gives an empty result.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      continue;
    rows.emplace_back(path, "", kKeyRow, "");
    std::string name, data;
    DWORD type = 0;
    for (DWORD i = 0; ReadValue(key, i, &name, &type, &data); ++i)
      rows.emplace_back(path, name, type, data);
    for (DWORD i = 0;; ++i) {
      char subKey[256];
      DWORD size = sizeof subKey;
      if (RegEnumKeyExA(key, i, subKey, &size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      pending.push_back(path + "\\" + std::string(subKey, size));
    }
    RegCloseKey(key);
  }
  return rows;
}
