#include "textutil/string_services.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "tav/platform.h"
#include "textutil/ansi_text.h"

using textutil::LeadBytes;
using textutil::TextOf;

const char* GetNthStringBounded(const char* set, int n, size_t size) {
  if (!set || n < 0) return nullptr;
  const char* start = set;
  int counter = 0;
  for (size_t i = 0; i < size; ++i) {
    if (counter == n) return start;
    if (set[i] == '\0') {
      start = set + i + 1;
      ++counter;
    }
  }
  return nullptr;
}

const uint8_t* FindBytes(const uint8_t* data, const uint8_t* pattern, size_t positions,
                         size_t length) {
  if (positions == 0 || !data) return nullptr;
  if (length == 0) return data;
  if (!pattern) return nullptr;
  const std::string_view text(reinterpret_cast<const char*>(data), positions - 1 + length);
  const std::string_view wanted(reinterpret_cast<const char*>(pattern), length);
  textutil::Finder finder(text, wanted, nullptr);
  const size_t at = finder.Find(0);
  return at == textutil::Finder::npos ? nullptr : data + at;
}

int CenterText(const char* text, char* buffer, int size) {
  const std::string_view t = TextOf(text);
  const long long pad = (79 - static_cast<long long>(t.size())) / 2;
  std::string line(pad > 0 ? static_cast<size_t>(pad) : 0, ' ');
  line.append(t);
  if (!textutil::CopyToBuffer(line, buffer, size)) return 0;
  const size_t held = strlen(buffer);
  return held <= INT_MAX ? static_cast<int>(held) : INT_MAX;
}

int MatchPattern(const char* a, const char* b) {
  std::string_view x = TextOf(a);
  std::string_view y = TextOf(b);
  if (x.empty() || y.empty()) return 0;
  bool prefix = false;
  if (x.back() == '*') {
    x.remove_suffix(1);
    prefix = true;
  }
  if (y.back() == '*') {
    y.remove_suffix(1);
    prefix = true;
  }
  if (!prefix && x.size() != y.size()) return 0;
  const size_t count = x.size() < y.size() ? x.size() : y.size();
  for (size_t i = 0; i < count; ++i)
    if (x[i] != y[i] && x[i] != '.' && y[i] != '.') return 0;
  return 1;
}

namespace {

// Whether a byte from 0x80 on that is no lead byte is a character of the ANSI code page
// (in code page 932 the half-width katakana A1 to DF): it converts to a character that is
// neither a C1 control, nor one of the private-use codes the system gives undefined
// bytes, nor the replacement of a byte it cannot convert. Asked of the system once.
class SingleByteCharacters {
 public:
  SingleByteCharacters() {
    for (int b = 0x80; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      WCHAR wide[2] = {0, 0};
      const int n = MultiByteToWideChar(CP_ACP, 0, &byte, 1, wide, 2);
      const unsigned w = wide[0];
      known_[b - 0x80] = n == 1 && !(w >= 0x80 && w <= 0x9F) && !(w >= 0xE000 && w <= 0xF8FF) &&
                         w != 0x30FB && w != 0xFFFD;
    }
  }
  bool operator()(unsigned char b) const { return b >= 0x80 && known_[b - 0x80]; }

 private:
  bool known_[128];
};

}  // namespace

int EscapeMarkup(const char* text, char* buffer, int size) {
  if (!buffer || size < 1) return 1;
  memset(buffer, 0, static_cast<size_t>(size));
  const std::string_view t = TextOf(text);
  const LeadBytes& lead = textutil::AnsiLeadBytes();
  static const SingleByteCharacters single;
  // The written bytes must stay at most size - 6 before each character (a buffer of less
  // than 6 bytes takes none), and each replacement must leave the last byte for the NUL.
  const long long limit = static_cast<long long>(size) - 6;
  size_t written = 0;
  for (size_t i = 0; i < t.size();) {
    if (static_cast<long long>(written) > limit) break;
    const unsigned char c = static_cast<unsigned char>(t[i]);
    const size_t n = lead.CharLength(t, i);
    std::string_view piece;
    char one = static_cast<char>(c);
    if (n == 2) {
      piece = t.substr(i, 2);
    } else if (c == '&') {
      piece = "&amp;";
    } else if (c == '<') {
      piece = "&lt;";
    } else if (c == '>') {
      piece = "&gt;";
    } else if (c == '"') {
      piece = "&quot;";
    } else if (c == '\'') {
      piece = "&apos;";
    } else {
      if (c < 0x20 || (c >= 0x80 && !single(c))) one = ' ';
      piece = std::string_view(&one, 1);
    }
    if (written + piece.size() > static_cast<size_t>(size) - 1) break;
    memcpy(buffer + written, piece.data(), piece.size());
    written += piece.size();
    i += n;
  }
  return 1;
}
