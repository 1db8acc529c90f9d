// Stepping through texts of the ANSI code page for the text utilities: character
// lengths, trimming, upper-casing, searching at character boundaries, and copying into a
// caller's buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textutil {

// The system's lead-byte test for every byte, asked once.
class LeadBytes {
 public:
  LeadBytes();
  bool operator()(unsigned char b) const { return lead_[b]; }
  // Bytes of the character at i of text: 2 for a lead byte with a byte after it, else 1.
  size_t CharLength(std::string_view text, size_t i) const {
    return lead_[static_cast<unsigned char>(text[i])] && i + 1 < text.size() ? 2 : 1;
  }

 private:
  bool lead_[256];
};

// The lead bytes of the ANSI code page, which stays the same while a process runs: asked
// of the system once.
const LeadBytes& AnsiLeadBytes();

// A NUL-terminated text as a view; null counts as the empty text.
inline std::string_view TextOf(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

// White space that trimming removes: blank, tab, line feed, vertical tab, form feed and
// carriage return.
inline bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without white space at either end; double-byte characters stay whole.
std::string_view Trimmed(std::string_view text, const LeadBytes& lead);

// An upper-case copy: a to z become A to Z, each double-byte character goes through the
// system's upper-case mapping; every other character stays.
std::string UpperCopy(std::string_view text, const LeadBytes& lead);

// Copies the text into buffer, cut to size - 1 bytes and a NUL. false, writing nothing,
// for a null buffer or a size below 1.
bool CopyToBuffer(std::string_view text, char* buffer, int size);

// Finds a pattern in a text, scanning forward in linear time. With a lead-byte test, only
// matches that begin and end at character boundaries count, so no double-byte character is
// split; without one every byte position counts.
class Finder {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // The text and the pattern must outlive the finder; the pattern must not be empty.
  Finder(std::string_view text, std::string_view pattern, const LeadBytes* lead);
  // The first match that begins at or after `from` (a character boundary), or npos. The
  // calls of one finder must come with `from` never decreasing.
  size_t Find(size_t from);
  size_t pattern_length() const { return pattern_.size(); }

 private:
  size_t Scan(size_t from) const;

  std::string_view text_;
  std::string_view pattern_;
  const LeadBytes* lead_;
  std::vector<size_t> failure_;
  // The answer of the last scan, which stays right for every `from` up to it.
  size_t scannedFrom_ = npos;
  size_t found_ = npos;
};

}  // namespace textutil
