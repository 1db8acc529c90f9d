/*
 * Creates, looks up and deletes one registry key through the wide calls, so its name is never
 * converted to the code page.
 */
#include "tests/support/wide_key.h"

namespace {
// "e" with an acute accent, which code page 932 lacks, then "x".
const wchar_t kName[] = L"\u00E9x";
}  // namespace

KeyOutsideCodePage::KeyOutsideCodePage(HKEY parent) : parent_(parent) {
  HKEY key = nullptr;
  made_ = RegCreateKeyExW(parent, kName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
}

KeyOutsideCodePage::~KeyOutsideCodePage() {
  // parent_ is the caller's handle, so it must stay open until this object is gone.
  if (made_) RegDeleteKeyW(parent_, kName);
}

bool KeyOutsideCodePage::Exists() const {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent_, kName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}
