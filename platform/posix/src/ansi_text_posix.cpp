/*
 * Converts text between UTF-8 and the ANSI code page through UTF-16, asking for each size before
 * filling a buffer of that size; empty input or a failed conversion gives an empty string.
 */
#include <climits>
#include <vector>

#include "ansi_text.h"
#include "tav/platform.h"

namespace {

std::string Convert(const std::string& text, UINT from, UINT to) {
  // A byte gives at most one UTF-16 unit and a unit at most 3 bytes, so this bound keeps every
  // length within int.
  if (text.empty() || text.size() > INT_MAX / 4) return std::string();
  const int inLength = static_cast<int>(text.size());
  int wide = MultiByteToWideChar(from, 0, text.data(), inLength, nullptr, 0);
  if (wide <= 0) return std::string();
  std::vector<WCHAR> units(static_cast<size_t>(wide));
  MultiByteToWideChar(from, 0, text.data(), inLength, units.data(), wide);
  int bytes = WideCharToMultiByte(to, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(to, 0, units.data(), wide, &out[0], bytes, nullptr, nullptr);
  return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& text) { return Convert(text, CP_UTF8, CP_ACP); }
std::string AnsiToUtf8(const std::string& text) { return Convert(text, CP_ACP, CP_UTF8); }
