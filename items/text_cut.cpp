/*
 * Walks a text character by character to find where it may be cut; the string_view forms rest on
 * the pointer form.
 */
#include "items/text_cut.h"

#include "tav/platform.h"

size_t CharacterCut(const char* text, size_t size, size_t limit) {
  if (size <= limit) return size;
  size_t at = 0;
  while (at < limit) {
    const bool pair = IsDBCSLeadByte(static_cast<BYTE>(text[at])) != 0 && at + 1 < size;
    const size_t next = at + (pair ? 2 : 1);
    // For "a" plus a double-byte character and limit 2, next is 3, so the cut stays at 1.
    if (next > limit) break;
    at = next;
  }
  return at;
}

size_t CharacterCut(std::string_view text, size_t limit) {
  return CharacterCut(text.data(), text.size(), limit);
}

std::string CutBeforeCharacter(std::string_view text, size_t limit) {
  return std::string(text.substr(0, CharacterCut(text, limit)));
}
