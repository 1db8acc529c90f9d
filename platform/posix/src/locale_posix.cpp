/*
 * Answers locale queries from the generated table for two kinds of value: a language's native name
 * and its ANSI code page number. Both entry points check the buffer, drop LOCALE_USE_CP_ACP and
 * get the value as UTF-16 from the same lookup; the A call then converts it to code page 932.
 * Results count the closing NUL, and 0 means failure.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "locale_names.h"
#include "tav/platform.h"

namespace {

// Binary search, so kLocaleNames must stay sorted by ascending id; an unsorted entry could be
// missed.
const tav::LocaleName* FindLocale(LCID locale) {
  if (locale > 0xFFFF) return nullptr;
  const tav::LocaleName* end = tav::kLocaleNames + tav::kLocaleNameCount;
  const tav::LocaleName* it = std::lower_bound(
      tav::kLocaleNames, end, locale,
      [](const tav::LocaleName& n, LCID id) { return n.id < id; });
  return it != end && it->id == locale ? it : nullptr;
}

// The value of the kind in UTF-16, without a NUL; false for an unknown id or kind.
bool LocaleValue(LCID locale, LCTYPE type, std::vector<WCHAR>* value) {
  const tav::LocaleName* name = FindLocale(locale);
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  switch (type & 0xFFFF) {
    case LOCALE_SNATIVELANGNAME:
      value->assign(tav::kLocaleNameUnits + name->offset,
                    tav::kLocaleNameUnits + name->offset + name->length);
      return true;
    case LOCALE_IDEFAULTANSICODEPAGE: {
      char digits[16];
      int n = snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(name->ansiCodePage));
      // ASCII digits widen unchanged to UTF-16: 932 becomes three units.
      value->assign(digits, digits + n);
      return true;
    }
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return false;
  }
}

bool IsAscii(const std::vector<WCHAR>& text) {
  return std::all_of(text.begin(), text.end(), [](WCHAR c) { return c < 0x80; });
}

}  // namespace

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size) {
  if (size < 0 || (size && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<WCHAR> value;
  if (!LocaleValue(locale, type & ~static_cast<LCTYPE>(LOCALE_USE_CP_ACP), &value)) return 0;
  const int needed = static_cast<int>(value.size()) + 1;
  // A size of 0 only asks for the length, so buffer may be null; for "932" the answer is 4.
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  return needed;
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size) {
  if (size < 0 || (size && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<WCHAR> value;
  if (!LocaleValue(locale, type & ~static_cast<LCTYPE>(LOCALE_USE_CP_ACP), &value)) return 0;
  if (!(type & LOCALE_USE_CP_ACP)) {
    const tav::LocaleName* name = FindLocale(locale);
    // The text is due in the language's own code page, but the conversion below writes only 932,
    // so non-ASCII text for another page is refused. name cannot be null after LocaleValue
    // succeeded.
    if (name->ansiCodePage != 0 && name->ansiCodePage != 932 && !IsAscii(value)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  value.push_back(0);
  return WideCharToMultiByte(CP_ACP, 0, value.data(), static_cast<int>(value.size()), buffer,
                             size, nullptr, nullptr);
}
