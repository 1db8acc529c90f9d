/*
 * Converts between UTF-8, the item code page and wide text. Each conversion between byte texts
 * goes through UTF-16: one helper widens, the other narrows to the target code page, and a failure
 * in either ends as an empty text. ASCII input returns before any system call.
 */
#include "host/lib/text_convert.h"

#include <climits>
#include <cstdio>

namespace {

WideText Widen(std::string_view text, UINT from) {
  // The system calls count in int and reject a zero length, so both cases are answered here,
  // before the cast could truncate a size.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return WideText();
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (n <= 0) return WideText();
  WideText wide(static_cast<size_t>(n), 0);
  if (MultiByteToWideChar(from, 0, text.data(), length, &wide[0], n) != n) return WideText();
  return wide;
}

std::string Narrow(const WCHAR* text, size_t length, UINT to) {
  if (!text || length == 0 || length > static_cast<size_t>(INT_MAX)) return std::string();
  const int wideLength = static_cast<int>(length);
  const int n = WideCharToMultiByte(to, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(to, 0, text, wideLength, &out[0], n, nullptr, nullptr) != n)
    return std::string();
  return out;
}

// Plain ASCII is the same in UTF-8 and in the item code page.
bool Ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string Utf8ToItemText(const std::string& utf8) {
  if (Ascii(utf8)) return utf8;
  const WideText wide = Widen(utf8, CP_UTF8);
  return Narrow(wide.data(), wide.size(), kItemCodePage);
}

std::string ItemTextToUtf8(std::string_view text) {
  if (Ascii(text)) return std::string(text);
  const WideText wide = Widen(text, kItemCodePage);
  return Narrow(wide.data(), wide.size(), CP_UTF8);
}

WideText ItemTextToWide(const std::string& text) { return Widen(text, kItemCodePage); }

std::string WideToItemText(const WCHAR* text, size_t length) {
  return Narrow(text, length, kItemCodePage);
}

std::string ShownText(const std::string& utf8) {
  constexpr size_t kShown = 60;
  std::string out;
  size_t i = 0;
  for (; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Past 60 bytes the cut waits for a byte that does not continue a UTF-8 character: a
    // three-byte character starting at index 59 is kept whole and the cut falls at 62.
    if (i >= kShown && (c & 0xC0) != 0x80) break;
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The index falls short of the size only after a cut, so a text of exactly 60 bytes gets no
  // dots.
  if (i < utf8.size()) out += "...";
  return out;
}
