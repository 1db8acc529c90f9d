/*
 * Opens a key, queries one value and hands its text out; the text is empty unless the answer is
 * kRead.
 */
#include "osquery/registry_text.h"

#include <vector>

RegistryRead ReadRegistryTextValue(HKEY root, const char* key, const char* value, size_t capacity,
                                   std::string* text) {
  text->clear();
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return RegistryRead::kNoKey;
  // The extra byte takes the NUL written at buffer[size] when the data fills the whole capacity.
  std::vector<char> buffer(capacity + 1, '\0');
  DWORD size = static_cast<DWORD>(capacity);
  LONG rc =
      RegQueryValueExA(h, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS || size > capacity) return RegistryRead::kNoValue;
  buffer[size] = '\0';
  text->assign(buffer.data());
  return RegistryRead::kRead;
}
