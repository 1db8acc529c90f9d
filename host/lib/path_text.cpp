/*
 * Answers questions about a path by walking it from the start, because whether a byte is a
 * separator depends on the character it belongs to. One helper steps through the characters and
 * hands each offset and length to a callback, which compares only characters one byte long.
 */
#include "host/lib/path_text.h"

#include "host/lib/host_files.h"

namespace {

// Calls visit(offset, length) for every character of the path, in order.
template <typename Visit>
void ForEachCharacter(const std::string& path, Visit visit) {
  for (size_t at = 0; at < path.size();) {
    size_t length = FileNameCharLength(path, at);
    // A length of zero or past the end becomes the rest of the path, so the walk always advances
    // and stays inside.
    if (length == 0 || length > path.size() - at) length = path.size() - at;
    visit(at, length);
    at += length;
  }
}

}  // namespace

size_t LastPathSeparator(const std::string& path) {
  size_t last = std::string::npos;
  ForEachCharacter(path, [&](size_t at, size_t length) {
    if (length == 1 && IsPathSeparator(path[at])) last = at;
  });
  return last;
}

bool EndsInPathSeparator(const std::string& path) {
  bool separator = false;
  ForEachCharacter(path, [&](size_t at, size_t length) {
    separator = length == 1 && IsPathSeparator(path[at]);
  });
  return separator;
}

std::string WithoutTrailingPathSeparators(const std::string& path) {
  // The end of the last character that is not a separator.
  size_t keep = 0;
  ForEachCharacter(path, [&](size_t at, size_t length) {
    // For "/a//" keep ends at 2, giving "/a".
    if (length != 1 || !IsPathSeparator(path[at])) keep = at + length;
  });
  return path.substr(0, keep);
}

std::string FolderOfPath(const std::string& path) {
  const size_t cut = LastPathSeparator(path);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool PathHoldsCharacter(const std::string& path, char c) {
  bool found = false;
  ForEachCharacter(path, [&](size_t at, size_t length) {
    if (length == 1 && path[at] == c) found = true;
  });
  return found;
}
