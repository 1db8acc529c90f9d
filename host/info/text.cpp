/*
 * Turns the plug-in's code page 932 text into UTF-8 by way of UTF-16. Each conversion is called
 * twice, first for the size and then to fill a buffer of that size; a size of zero or less gives
 * an empty string.
 */
#include <climits>
#include <vector>

#include "host/info/platform.h"
#include "tav/platform.h"

namespace {

// The plug-in's texts are code page 932 whatever the system's ANSI code page is.
constexpr UINT kItemCodePage = 932;

}  // namespace

std::string ItemTextToUtf8(const std::string& text) {
  // The Windows calls take the length as an int, so a longer text gives an empty string instead of
  // a narrowed length.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX / 2)) return std::string();
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(kItemCodePage, 0, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return std::string();
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(kItemCodePage, 0, text.data(), length, wide.data(), wideLength);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], size, nullptr, nullptr);
  return utf8;
}
