#include "host/lib/text_convert.h"

#include <climits>
#include <vector>

#include "tav/platform.h"

namespace {

// Converts through UTF-16: from one code page to UTF-16, then to the other. A text longer
// than the calls can take (INT_MAX bytes) or one that does not convert gives "".
std::string Convert(const std::string& text, UINT from, UINT to) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::string();
  int length = static_cast<int>(text.size());
  int wideLength = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return std::string();
  std::vector<WCHAR> wide(static_cast<size_t>(wideLength));
  if (MultiByteToWideChar(from, 0, text.data(), length, wide.data(), wideLength) != wideLength)
    return std::string();
  int size = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(to, 0, wide.data(), wideLength, &out[0], size, nullptr, nullptr) !=
      size)
    return std::string();
  return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }

std::string AnsiToUtf8(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }
