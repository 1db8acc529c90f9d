/*
 * Breaks texts into pieces for a given width without cutting a double-byte character, and lays out
 * a name and its value as "name: value" with continuation lines. Both functions feed characters to
 * a PieceCutter, which appends finished pieces to a list it does not own. The last piece reaches
 * that list only through a closing EndPiece. SplitByWidth empties its list first, while
 * FormatNameValueLines adds to what is there.
 */
#include "textcodec/line_wrap.h"

#include <algorithm>

#include "textcodec/dbcs.h"
#include "textcodec/escape_codec.h"

namespace {

constexpr size_t kMaxPad = 60;

// Collects characters into pieces of at most `room` bytes.
class PieceCutter {
 public:
  PieceCutter(std::vector<std::string>& pieces, long long room) : pieces_(pieces), room_(room) {}
  void Add(const char* bytes, size_t n) {
    // An empty piece takes any character, even when the room is too small or negative, so a very
    // narrow width still yields whole characters.
    if (!piece_.empty() && static_cast<long long>(piece_.size() + n) > room_) EndPiece();
    piece_.append(bytes, n);
  }
  // Appends without the room check.
  void Force(char c) { piece_.push_back(c); }
  void EndPiece() {
    pieces_.push_back(piece_);
    piece_.clear();
  }
  bool empty() const { return piece_.empty(); }

 private:
  std::vector<std::string>& pieces_;
  long long room_;
  std::string piece_;
};

}  // namespace

int SplitByWidth(std::vector<std::string>& list, std::string text, int width) {
  list.clear();
  PieceCutter cutter(list, static_cast<long long>(width) - 1);
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLengthAt(text, i);
    cutter.Add(&text[i], n);
    i += n;
  }
  if (!cutter.empty()) cutter.EndPiece();
  return static_cast<int>(list.size());
}

void FormatNameValueLines(std::vector<std::string>& list, std::string value, std::string name,
                          int width, int escapes) {
  if (value.empty() && static_cast<long long>(name.size()) < width) {
    list.push_back(std::move(name));  // one empty part: the name alone, or ""
    return;
  }
  if (static_cast<long long>(name.size()) >= width) {
    std::vector<std::string> pieces;
    SplitByWidth(pieces, name, width);
    if (!pieces.empty()) {
      list.insert(list.end(), pieces.begin(), pieces.end() - 1);
      name = pieces.back();
    }
  }
  // Taken after a long name was split, so continuation lines align with its last part.
  const std::string pad(std::min(name.size(), kMaxPad), ' ');
  // The 3 is the ": " and one free column: width 20 and a 4-byte name leave 13, so a line has 19
  // bytes before any forced blank.
  const long long room = static_cast<long long>(width) - static_cast<long long>(pad.size()) - 3;

  // With escapes set, a real line break then ends a piece just as a written \n does.
  value = ReplaceAll(value, "\r\n", "\\n");
  std::vector<std::string> pieces;
  PieceCutter cutter(pieces, room);
  for (size_t i = 0; i < value.size();) {
    size_t n = CharLengthAt(value, i);
    if (escapes && value[i] == '\\' && i + 1 < value.size() &&
        !IsDBCSLeadByte(static_cast<BYTE>(value[i + 1]))) {
      if (value[i + 1] == 'n') {
        // Two blanks; the piece ends after the first, the second begins the next.
        cutter.Force(' ');
        cutter.EndPiece();
        cutter.Force(' ');
        i += 2;
        continue;
      }
      if (value[i + 1] == '\\') {
        // One backslash stays, as an ordinary character; the other goes.
        cutter.Add(&value[i], 1);
        i += 2;
        continue;
      }
    }
    cutter.Add(&value[i], n);
    i += n;
  }
  cutter.EndPiece();  // the last piece, empty or not

  for (size_t k = 0; k < pieces.size(); ++k) {
    const std::string& piece = pieces[k];
    if (name.empty()) {
      list.push_back(piece);
    } else if (k == 0) {
      list.push_back(piece.empty() ? name : name + ": " + piece);
    } else {
      list.push_back(pad + ": " + piece);
    }
  }
}
