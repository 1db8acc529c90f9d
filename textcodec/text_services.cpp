/*
 * Compares texts regardless of case by upper-casing both sides one character at a time in
 * UpperCased, which keeps the byte length.
 */
#include "textcodec/text_services.h"

#include <algorithm>

#include "textcodec/dbcs.h"

namespace {

std::string UpperCased(std::string text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLengthAt(text, i);
    char saved[2] = {text[i], n == 2 ? text[i + 1] : '\0'};
    // A count other than n puts the saved bytes back, so a failed mapping leaves the character
    // unchanged.
    if (CharUpperBuffA(&text[i], static_cast<DWORD>(n)) != n) std::copy(saved, saved + n, &text[i]);
    i += n;
  }
  return text;
}

}  // namespace

int ContainsNoCase(std::string text, const std::vector<std::string>& list) {
  const std::string upper = UpperCased(std::move(text));
  for (const std::string& element : list)
    if (element.size() == upper.size() && UpperCased(element) == upper) return 1;
  return 0;
}

std::string NoCaseKey(std::string text) { return UpperCased(std::move(text)); }
