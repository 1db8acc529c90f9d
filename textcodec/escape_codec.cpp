#include "textcodec/escape_codec.h"

#include <cstdio>

#include "textcodec/dbcs.h"
#include "textcodec/known_texts.h"

namespace {

std::string CodeOf(int index) {
  char code[8];
  snprintf(code, sizeof code, "&%02X#", static_cast<unsigned>(index));
  return code;
}

}  // namespace

std::string ReplaceAll(std::string source, std::string search, std::string replacement) {
  if (search.empty()) return source;
  std::string out;
  size_t rest = 0;  // where the part not yet copied begins
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] == search[0] && source.compare(i, search.size(), search) == 0) {
      out.append(source, rest, i - rest);
      out += replacement;
      i += search.size();
      rest = i;
      continue;
    }
    i += CharLengthAt(source, i);
  }
  if (rest == 0) return source;
  out.append(source, rest, std::string::npos);
  return out;
}

std::string EncodeKnownTexts(std::string text) {
  for (int i = 0; i < kKnownTextCodeCount; ++i) text = ReplaceAll(text, KnownTexts[i], CodeOf(i));
  return text;
}

std::string DecodeKnownTexts(std::string text) {
  // Every code begins with '&' and no dictionary text holds one, so a text without '&'
  // has nothing to decode, before or after any step.
  if (text.find('&') == std::string::npos) return text;
  for (int i = 0; i < kKnownTextCodeCount; ++i) text = ReplaceAll(text, CodeOf(i), KnownTexts[i]);
  return text;
}
