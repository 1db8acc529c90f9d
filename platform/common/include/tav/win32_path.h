// Win32 paths and names in the ANSI code page (932), walked one character at a time: the
// second byte of a double-byte character may be '\' (ソ is 83 5C), '|' or a letter, and is
// never a separator, never a wildcard and never folded. Every path function of the POSIX
// layer and every caller that takes a path apart goes through these, on both builds.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tav/platform.h"

namespace win32path {

constexpr size_t npos = std::string_view::npos;

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes of the character at i: 2 for a lead byte with a byte after it, else 1.
inline size_t CharLength(std::string_view text, size_t i) {
  return IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// The first single-byte character at or after from that is one of set, or npos.
inline size_t FindChar(std::string_view text, std::string_view set, size_t from = 0) {
  for (size_t i = from; i < text.size(); i += CharLength(text, i)) {
    if (CharLength(text, i) == 1 && set.find(text[i]) != npos) return i;
  }
  return npos;
}

inline size_t FindSeparator(std::string_view path, size_t from = 0) {
  return FindChar(path, "\\/", from);
}

// Where the last character begins, or npos for the empty text.
inline size_t LastCharAt(std::string_view text) {
  size_t last = npos;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
  return last;
}

inline size_t LastSeparator(std::string_view path) {
  size_t last = npos;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    if (CharLength(path, i) == 1 && IsSeparator(path[i])) last = i;
  }
  return last;
}

inline bool EndsWithSeparator(std::string_view path) {
  const size_t last = LastCharAt(path);
  return last != npos && last + 1 == path.size() && IsSeparator(path[last]);
}

// The folder part with its closing separator ("C:\表\" of "C:\表\ソ.txt"), "" when the
// path has no separator.
inline std::string_view FolderOf(std::string_view path) {
  const size_t cut = LastSeparator(path);
  return cut == npos ? std::string_view() : path.substr(0, cut + 1);
}

// What follows the last separator (the whole text when there is none).
inline std::string_view LastComponent(std::string_view path) {
  const size_t cut = LastSeparator(path);
  return cut == npos ? path : path.substr(cut + 1);
}

// The components between separators, empty ones passed over.
inline std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = FindSeparator(path, at);
    if (end == npos) end = path.size();
    if (end > at) parts.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The path without separators at its end, but never shorter than keep bytes ("C:\").
inline std::string_view WithoutTrailingSeparators(std::string_view path, size_t keep = 0) {
  size_t end = 0;  // just after the last character that is not a separator
  for (size_t i = 0; i < path.size();) {
    const size_t n = CharLength(path, i);
    i += n;
    if (n == 2 || !IsSeparator(path[i - 1])) end = i;
  }
  return path.substr(0, end > keep ? end : (keep < path.size() ? keep : path.size()));
}

// folder and name with one '\' between them (none added after a separator or to "").
inline std::string Join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && !EndsWithSeparator(out)) out += '\\';
  out.append(name.data(), name.size());
  return out;
}

// Names compared as the system compares section, key and file names of the ANSI code
// page: the single-byte letters A-Z and a-z match in either case, every other character
// (each double-byte one whole) only itself.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t n = CharLength(a, i);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
      if (x != y) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace win32path
