/*
 * Cuts texts into fields and replaces text in them, with a null text counting as empty. The field
 * getters walk the text from the front and hand each field to a FieldCollector, whose Answer fills
 * the caller's buffer only after the walk. Searches for a caller's separator, quote or search text
 * go through a Finder, whose starting positions must never decrease, so the loops around it move
 * rest forward past each match.
 */
#include "textutil/fields.h"

#include <climits>
#include <string>
#include <string_view>

#include "textutil/ansi_text.h"

using textutil::Finder;
using textutil::LeadBytes;
using textutil::TextOf;
using textutil::Trimmed;

namespace {

// Counts fields and keeps the one asked for.
class FieldCollector {
 public:
  explicit FieldCollector(int index) : index_(index) {}
  void Add(std::string_view field) {
    // count_ is still this field's zero-based number here. The bytes are copied because
    // GetQuotedField passes a view of a string it overwrites for the next field.
    if (count_ == index_) wanted_.assign(field.data(), field.size());
    if (count_ < INT_MAX) ++count_;
  }
  int Answer(char* buffer, int size) const {
    if (index_ < 0 || index_ >= count_) return count_;
    return textutil::CopyToBuffer(wanted_, buffer, size) ? count_ : -2;
  }
  int count() const { return count_; }

 private:
  int index_;
  int count_ = 0;
  std::string wanted_;
};

}  // namespace

int ReplaceAllToBuffer(const char* text, const char* search, const char* replacement,
                       char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  const std::string_view t = TextOf(text);
  const std::string_view s = TextOf(search);
  const std::string_view r = TextOf(replacement);
  // Only what the buffer takes is built.
  const size_t room = static_cast<size_t>(size) - 1;
  std::string result;
  auto append = [&](std::string_view piece) {
    if (result.size() < room) result.append(piece.substr(0, room - result.size()));
  };
  size_t rest = 0;
  if (!s.empty()) {
    const LeadBytes& lead = textutil::AnsiLeadBytes();
    Finder finder(t, s, &lead);
    for (size_t at; result.size() < room && (at = finder.Find(rest)) != Finder::npos;) {
      append(t.substr(rest, at - rest));
      append(r);
      // The search resumes behind the match, so inserted text is not searched again: "aaa" with
      // "aa" replaced by "b" gives "ba".
      rest = at + s.size();
    }
  }
  append(t.substr(rest));
  return textutil::CopyToBuffer(result, buffer, size) ? 1 : 0;
}

int GetField(const char* text, const char* separator, int index, char* buffer, int size) {
  const std::string_view t = TextOf(text);
  const std::string_view sep = TextOf(separator);
  if (t.empty()) return -1;
  FieldCollector fields(index);
  if (!sep.empty()) {
    const LeadBytes& lead = textutil::AnsiLeadBytes();
    Finder finder(t, sep, &lead);
    size_t rest = 0;
    for (size_t at; (at = finder.Find(rest)) != Finder::npos; rest = at + sep.size())
      fields.Add(Trimmed(t.substr(rest, at - rest), lead));
    // For "a,,b," the loop adds "a", an empty field and "b"; rest then equals the size, so the
    // count stays 3.
    if (rest < t.size()) fields.Add(Trimmed(t.substr(rest), lead));
  }
  return fields.Answer(buffer, size);
}

int GetQuotedField(const char* text, const char* separator, const char* quote, int index,
                   char* buffer, int size) {
  const std::string_view whole = TextOf(text);
  const std::string_view sep = TextOf(separator);
  const std::string_view quo = TextOf(quote);
  if (whole.empty()) return -1;
  FieldCollector fields(index);
  if (sep.empty() || quo.empty()) return fields.Answer(buffer, size);
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  // Positions count in the trimmed text, which every search stays within.
  const std::string_view t = Trimmed(whole, lead);
  // Each finder remembers its last match, so asking again from a later position up to that match
  // costs no new scan.
  Finder separators(t, sep, &lead);
  Finder quotes(t, quo, &lead);
  size_t rest = 0;
  std::string field;
  for (;;) {
    const size_t s = separators.Find(rest);
    if (s == Finder::npos) {
      fields.Add(Trimmed(t.substr(rest), lead));
      break;
    }
    const size_t q = quotes.Find(rest);
    if (q == Finder::npos || s <= q) {
      fields.Add(Trimmed(t.substr(rest, s - rest), lead));
      rest = s + sep.size();
      continue;
    }
    // In x"a,b"y,c the separator at 3 lies behind the quote at 1 and is therefore protected: the
    // quotes close at 5, the next separator is at 7, and the field becomes xa,by with rest at 8.
    const size_t inner = q + quo.size();
    const size_t close = quotes.Find(inner);
    if (close == Finder::npos) {
      fields.Add(Trimmed(t.substr(inner), lead));
      break;
    }
    field.assign(t.substr(rest, q - rest));
    field.append(t.substr(inner, close - inner));
    const size_t after = close + quo.size();
    const size_t next = separators.Find(after);
    if (next != Finder::npos) {
      field.append(t.substr(after, next - after));
      rest = next + sep.size();
    } else {
      field.append(t.substr(after));
      rest = t.size();
    }
    fields.Add(Trimmed(field, lead));
  }
  return fields.Answer(buffer, size);
}

int GetQuotedText(const char* text, int index, char* buffer, int size) {
  const std::string_view t = TextOf(text);
  if (t.empty()) return -1;
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  FieldCollector fields(index);
  size_t open = Finder::npos;
  for (size_t i = 0; i < t.size(); i += lead.CharLength(t, i)) {
    if (t[i] != '"') continue;
    if (open == Finder::npos) {
      open = i + 1;
    } else {
      fields.Add(t.substr(open, i - open));
      open = Finder::npos;
    }
  }
  // A negative index passes this test and gets the count, which is 0 when no pair was closed.
  if (index >= fields.count()) return -1;
  return fields.Answer(buffer, size);
}

int FindLastBackslash(const char* text) {
  const std::string_view t = TextOf(text);
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  int last = -1;
  // Walked from the front, since a backslash byte met from the end could be the trail byte of a
  // double-byte character.
  for (size_t i = 0; i < t.size(); i += lead.CharLength(t, i))
    if (t[i] == '\\') last = i <= INT_MAX ? static_cast<int>(i) : last;
  return last;
}
