#include "textutil/ansi_text.h"

#include <cstring>

#include "tav/platform.h"

namespace textutil {

LeadBytes::LeadBytes() {
  for (int b = 0; b < 256; ++b) lead_[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != 0;
}

const LeadBytes& AnsiLeadBytes() {
  static const LeadBytes lead;
  return lead;
}

std::string_view Trimmed(std::string_view text, const LeadBytes& lead) {
  size_t begin = 0;
  while (begin < text.size() && IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  // The end of the last character that is no white space; a walk by characters, so the
  // trail byte of a double-byte character is never taken for white space.
  size_t end = begin;
  for (size_t i = begin; i < text.size();) {
    const size_t n = lead.CharLength(text, i);
    if (n == 2 || !IsBlank(static_cast<unsigned char>(text[i]))) end = i + n;
    i += n;
  }
  return text.substr(begin, end - begin);
}

std::string UpperCopy(std::string_view text, const LeadBytes& lead) {
  std::string upper(text);
  for (size_t i = 0; i < upper.size();) {
    const size_t n = lead.CharLength(upper, i);
    if (n == 2) {
      const char saved[2] = {upper[i], upper[i + 1]};
      if (CharUpperBuffA(&upper[i], 2) != 2) {
        upper[i] = saved[0];
        upper[i + 1] = saved[1];
      }
    } else if (upper[i] >= 'a' && upper[i] <= 'z') {
      upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    }
    i += n;
  }
  return upper;
}

bool CopyToBuffer(std::string_view text, char* buffer, int size) {
  if (!buffer || size < 1) return false;
  const size_t n = text.size() < static_cast<size_t>(size) - 1 ? text.size()
                                                               : static_cast<size_t>(size) - 1;
  if (n) memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return true;
}

Finder::Finder(std::string_view text, std::string_view pattern, const LeadBytes* lead)
    : text_(text), pattern_(pattern), lead_(lead), failure_(pattern.size(), 0) {
  // failure_[i]: the length of the longest proper border of pattern[0..i].
  for (size_t i = 1, k = 0; i < pattern_.size(); ++i) {
    while (k > 0 && pattern_[i] != pattern_[k]) k = failure_[k - 1];
    if (pattern_[i] == pattern_[k]) ++k;
    failure_[i] = k;
  }
}

size_t Finder::Find(size_t from) {
  if (scannedFrom_ != npos && from >= scannedFrom_ && (found_ == npos || from <= found_))
    return found_;
  scannedFrom_ = from;
  found_ = Scan(from);
  return found_;
}

size_t Finder::Scan(size_t from) const {
  const size_t m = pattern_.size();
  if (from > text_.size() || text_.size() - from < m) return npos;
  // Two walks over the character boundaries, for the starts and the ends of candidates;
  // both only move forward.
  size_t startWalk = from;
  size_t endWalk = from;
  size_t k = 0;
  for (size_t i = from; i < text_.size(); ++i) {
    while (k > 0 && text_[i] != pattern_[k]) k = failure_[k - 1];
    if (text_[i] == pattern_[k]) ++k;
    if (k < m) continue;
    const size_t start = i + 1 - m;
    k = failure_[m - 1];
    if (!lead_) return start;
    while (startWalk < start) startWalk += lead_->CharLength(text_, startWalk);
    if (startWalk != start) continue;
    if (endWalk < start) endWalk = start;
    while (endWalk < i + 1) endWalk += lead_->CharLength(text_, endWalk);
    if (endWalk == i + 1) return start;
  }
  return npos;
}

}  // namespace textutil
