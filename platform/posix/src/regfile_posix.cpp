// The registry-file reader: bytes to UTF-16, lines to entries, texts to code page 932.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tav/platform.h"
#include "tav/regfile.h"

namespace {

using Wide = std::basic_string<WCHAR>;

// The header is matched exactly, case included, and decides how Parser reads hex string data:
// version 5 holds UTF-16 units, REGEDIT4 holds bytes that are kept as they stand.
const char kVersion5[] = "Windows Registry Editor Version 5.00";
const char kVersion4[] = "REGEDIT4";

// line counts from 1; what holds only the reason, and ParseRegFileText puts the origin and the
// line in front of it.
struct Failure {
  int line;
  std::string what;
};

// The first call asks for the length, the second fills the string. A conversion that reports no
// characters gives an empty result, the same as empty input, so callers cannot tell the two apart.
Wide Widen(UINT codePage, const char* bytes, size_t size) {
  if (size == 0) return Wide();
  int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
  Wide out(static_cast<size_t>(n > 0 ? n : 0), 0);
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), &out[0], n);
  return out;
}

// The length is passed explicitly, so NUL characters inside the text are converted like the
// others; multi-string data depends on that.
std::string Narrow(const WCHAR* text, size_t size) {
  if (size == 0) return std::string();
  int n = WideCharToMultiByte(932, 0, text, static_cast<int>(size), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(932, 0, text, static_cast<int>(size), &out[0], n, nullptr, nullptr);
  return out;
}

std::string Narrow(const Wide& text) { return Narrow(text.data(), text.size()); }

// ASCII text for messages; other characters as '?'.
std::string Show(const Wide& text, size_t limit = 60) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < limit; ++i)
    out += text[i] >= 0x20 && text[i] < 0x7F ? static_cast<char>(text[i]) : '?';
  if (text.size() > limit) out += "...";
  return out;
}

bool IsSpace(WCHAR c) { return c == ' ' || c == '\t'; }

// Returns s.size() when only blanks are left, which is how callers test that nothing more stands
// on the line.
size_t SkipSpace(const Wide& s, size_t i) {
  while (i < s.size() && IsSpace(s[i])) ++i;
  return i;
}

// Also drops '\r', since SplitLines takes away only one of them per line.
void TrimRightInPlace(Wide* s) {
  while (!s->empty() && (IsSpace(s->back()) || s->back() == '\r')) s->pop_back();
}

Wide TrimRight(Wide s) {
  TrimRightInPlace(&s);
  return s;
}

// Names with a NUL are refused because the registry calls take names as C strings: such a name
// could be stored but never asked for.
bool HoldsNul(const Wide& s) { return s.find(WCHAR(0)) != Wide::npos; }

// Only ASCII letters are folded. Text that ends before the prefix does is no match, so at may
// stand at the end of s.
bool StartsWith(const Wide& s, size_t at, const char* ascii) {
  for (size_t k = 0; ascii[k]; ++k, ++at) {
    if (at >= s.size()) return false;
    WCHAR c = s[at];
    if (c >= 'A' && c <= 'Z') c = static_cast<WCHAR>(c - 'A' + 'a');
    char a = ascii[k];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (c != static_cast<WCHAR>(static_cast<unsigned char>(a))) return false;
  }
  return true;
}

int HexDigit(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

HKEY RootByName(const Wide& name) {
  static const struct {
    const char* name;
    HKEY key;
  } kRoots[] = {
      {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKLM", HKEY_LOCAL_MACHINE},
      {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {"HKCU", HKEY_CURRENT_USER},
      {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKCR", HKEY_CLASSES_ROOT},
      {"HKEY_USERS", HKEY_USERS},                 {"HKU", HKEY_USERS},
      {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKCC", HKEY_CURRENT_CONFIG},
  };
  // The length test turns the prefix match into a match of the whole name; without it "HKLMX"
  // would pass as HKLM.
  for (const auto& r : kRoots) {
    if (name.size() == std::char_traits<char>::length(r.name) && StartsWith(name, 0, r.name))
      return r.key;
  }
  return nullptr;
}

// A parser for one file. Run hands each line to KeyLine or ValueLine; KeyLine remembers the key in
// key_, and the value lines after it take their root and path from there. A method that fails
// leaves its reason in what_ and returns false, and Run pairs the reason with line_.
class Parser {
 public:
  Parser(std::vector<Wide> lines, bool version5) : lines_(std::move(lines)), v5_(version5) {}

  // Lines after the header, which is line headerLine.
  bool Run(size_t headerLine, std::vector<RegFileEntry>* out, Failure* failure) {
    for (size_t i = headerLine + 1; i < lines_.size(); ++i) {
      // Stays at the first line of a value that spans several, so an error deep in a byte list is
      // reported where the value begins.
      line_ = static_cast<int>(i + 1);
      Wide text = TrimRight(lines_[i]);
      size_t at = SkipSpace(text, 0);
      // A ';' opens a comment only as the first character of a line; after a key or a value it
      // counts as stray text and fails the file.
      if (at == text.size() || text[at] == ';') continue;
      // ValueLine gets the address of i so that it can consume continuation lines; the loop then
      // goes on after the last one it took.
      bool ok = text[at] == '[' ? KeyLine(text, at, out) : ValueLine(text, at, &i, out);
      if (!ok) {
        *failure = Failure{line_, what_};
        return false;
      }
    }
    return true;
  }

 private:
  bool Fail(std::string what) {
    what_ = std::move(what);
    return false;
  }

  bool KeyLine(const Wide& text, size_t at, std::vector<RegFileEntry>* out) {
    // The last ']' closes the name, so a key name may hold one itself: "[HKLM\a]b]" names the key
    // "a]b".
    size_t close = text.rfind(']');
    if (close == Wide::npos || close < at) return Fail("key line without its closing ']'");
    if (SkipSpace(text, close + 1) != text.size())
      return Fail("text after the key name's closing ']'");
    size_t begin = at + 1;
    bool remove = begin < close && text[begin] == '-';
    if (remove) ++begin;
    Wide full = text.substr(begin, close - begin);
    std::vector<Wide> parts;
    size_t from = 0;
    for (;;) {
      size_t slash = full.find('\\', from);
      parts.push_back(full.substr(from, slash == Wide::npos ? Wide::npos : slash - from));
      if (slash == Wide::npos) break;
      from = slash + 1;
    }
    // One trailing backslash is forgiven; a second leaves an empty name, which is refused below.
    // The size test keeps parts[0] in place for the root lookup, even for "[]".
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // "[HKLM\Key\]"
    HKEY root = RootByName(parts[0]);
    if (!root) return Fail("unknown root key \"" + Show(parts[0]) + "\"");
    RegFileEntry e;
    e.kind = remove ? RegFileEntry::kDeleteKey : RegFileEntry::kCreateKey;
    e.root = root;
    e.line = line_;
    for (size_t k = 1; k < parts.size(); ++k) {
      if (parts[k].empty()) return Fail("empty key name in \"" + Show(full) + "\"");
      if (HoldsNul(parts[k]))
        return Fail("a key name cannot hold a NUL character: \"" + Show(full) + "\"");
      e.path.push_back(Narrow(parts[k]));
    }
    if (remove && e.path.empty()) return Fail("a root key cannot be deleted");
    // The state changes only once the whole line has been accepted. key_ has to be copied before e
    // is moved into the output.
    haveKey_ = true;
    keyDeleted_ = remove;
    key_ = e;
    out->push_back(std::move(e));
    return true;
  }

  // A quoted text from text[at] (the opening quote); at moves past the closing quote.
  bool Quoted(const Wide& text, size_t* at, Wide* result) {
    // The closing quote must stand on the same line, because text is a single line. On failure *at
    // is left unchanged.
    size_t i = *at + 1;
    result->clear();
    for (; i < text.size(); ++i) {
      WCHAR c = text[i];
      if (c == '"') {
        *at = i + 1;
        return true;
      }
      if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
        c = text[++i];
      }
      result->push_back(c);
    }
    return Fail("text without its closing '\"'");
  }

  bool ValueLine(const Wide& first, size_t at, size_t* index, std::vector<RegFileEntry>* out) {
    if (!haveKey_) return Fail("value line before the first [KEY] line");
    RegFileEntry e;
    e.root = key_.root;
    e.path = key_.path;
    e.line = line_;
    // For '@' e.name stays empty, which is the key's unnamed value; a quoted empty name gives the
    // same entry.
    Wide text = first;
    if (text[at] == '@') {
      ++at;
    } else if (text[at] == '"') {
      Wide name;
      if (!Quoted(text, &at, &name)) return false;
      if (HoldsNul(name))
        return Fail("a value name cannot hold a NUL character: \"" + Show(name) + "\"");
      e.name = Narrow(name);
    } else {
      return Fail("expected a value name in double quotes or @");
    }
    at = SkipSpace(text, at);
    if (at == text.size() || text[at] != '=') return Fail("expected '=' after the value name");
    at = SkipSpace(text, at + 1);

    // The '-' must be alone: "a"=-1 is not a deletion and ends up as unknown value data.
    if (at < text.size() && text[at] == '-' && SkipSpace(text, at + 1) == text.size()) {
      e.kind = RegFileEntry::kDeleteValue;
    } else if (at < text.size() && text[at] == '"') {
      Wide data;
      if (!Quoted(text, &at, &data)) return false;
      if (SkipSpace(text, at) != text.size())
        return Fail("text after the closing '\"' of the value");
      e.kind = RegFileEntry::kSetValue;
      e.type = REG_SZ;
      e.data = Narrow(data);
      // The stored data includes the terminating NUL, so "ab" becomes 3 bytes.
      e.data.push_back('\0');
    } else if (StartsWith(text, at, "dword:")) {
      at += 6;
      uint32_t value = 0;
      int digits = 0;
      // Further digits merely shift the high bits out of the unsigned value; the count of digits
      // then rejects anything longer than 8.
      for (; at < text.size() && HexDigit(text[at]) >= 0; ++at, ++digits)
        value = value << 4 | static_cast<uint32_t>(HexDigit(text[at]));
      if (digits == 0 || digits > 8 || SkipSpace(text, at) != text.size())
        return Fail("dword data must be 1 to 8 hexadecimal digits");
      e.kind = RegFileEntry::kSetValue;
      e.type = REG_DWORD;
      // Stored low byte first whatever the host's byte order: dword:00000102 gives the bytes 02 01
      // 00 00.
      for (int k = 0; k < 4; ++k) e.data.push_back(static_cast<char>(value >> (8 * k)));
    } else if (StartsWith(text, at, "hex")) {
      at += 3;
      // Plain hex: is binary data. The number in parentheses is itself hexadecimal, so hex(10):
      // means type 16.
      DWORD type = REG_BINARY;
      if (at < text.size() && text[at] == '(') {
        type = 0;
        int digits = 0;
        for (++at; at < text.size() && HexDigit(text[at]) >= 0; ++at, ++digits)
          type = type << 4 | static_cast<DWORD>(HexDigit(text[at]));
        if (digits == 0 || digits > 8 || at >= text.size() || text[at] != ')')
          return Fail("hex(N) needs a type number in hexadecimal");
        ++at;
      }
      if (at >= text.size() || text[at] != ':') return Fail("expected ':' after hex");
      // The byte list, joined over the lines that end with a backslash; each line is
      // appended once, so the cost grows with the list, not with its square.
      Wide list = text.substr(at + 1);
      // "01,02,\" followed by "  03,04" becomes "01,02,03,04". Each appended line is trimmed on
      // the right, or a blank after its backslash would hide the continuation. An empty line adds
      // nothing and so ends the list.
      while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        if (*index + 1 >= lines_.size())
          return Fail("the byte list goes on past the end of the file");
        ++*index;
        const Wide& next = lines_[*index];
        const size_t from = SkipSpace(next, 0);
        list.append(next, from, Wide::npos);
        TrimRightInPlace(&list);
      }
      std::string bytes;
      if (!Bytes(list, &bytes)) return false;
      e.kind = RegFileEntry::kSetValue;
      e.type = type;
      // Version 5 strings are UTF-16 with the low byte first and are stored in code page 932:
      // hex(2):41,00,42,00,00,00 becomes "AB" and a NUL, 3 bytes. An odd last byte is dropped.
      // Unlike quoted text, no NUL is added here when the list has none.
      if (v5_ && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
        Wide units;
        for (size_t k = 0; k + 1 < bytes.size(); k += 2)
          units.push_back(static_cast<WCHAR>(static_cast<unsigned char>(bytes[k]) |
                                             static_cast<unsigned char>(bytes[k + 1]) << 8));
        bytes = Narrow(units);
      }
      e.data = std::move(bytes);
    } else {
      return Fail("unknown value data (expected \"text\", dword:, hex:, hex(N): or -)");
    }
    // The line has been parsed in full by now, so a malformed value fails the file even below a
    // deleted key.
    if (!keyDeleted_) out->push_back(std::move(e));  // values of a deleted key are dropped
    return true;
  }

  // An empty list is valid and gives no bytes. A comma at the end is accepted too, since the loop
  // stops when nothing follows it; a single digit is not.
  bool Bytes(const Wide& list, std::string* bytes) {
    size_t i = SkipSpace(list, 0);
    while (i < list.size()) {
      int hi = HexDigit(list[i]);
      int lo = i + 1 < list.size() ? HexDigit(list[i + 1]) : -1;
      if (hi < 0 || lo < 0) return Fail("a byte must be two hexadecimal digits");
      bytes->push_back(static_cast<char>(hi << 4 | lo));
      i = SkipSpace(list, i + 2);
      if (i == list.size()) break;
      if (list[i] != ',') return Fail("bytes must be separated by commas");
      i = SkipSpace(list, i + 1);
    }
    return true;
  }

  // The whole file with its header, so that index i is line i + 1 of the file.
  std::vector<Wide> lines_;
  bool v5_;
  int line_ = 0;
  std::string what_;
  bool haveKey_ = false;
  // Set anew by each key line: "[-HKLM\A]" followed by "[HKLM\A]" empties the key, and the values
  // after the second line are kept.
  bool keyDeleted_ = false;
  RegFileEntry key_;
};

// Gives at least one line, even for empty text, and a final empty one when the text ends in '\n'.
// A '\r' alone does not end a line.
std::vector<Wide> SplitLines(const Wide& text) {
  std::vector<Wide> lines;
  size_t from = 0;
  for (;;) {
    size_t lf = text.find('\n', from);
    Wide line = text.substr(from, lf == Wide::npos ? Wide::npos : lf - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == Wide::npos) break;
    from = lf + 1;
  }
  return lines;
}

// A REGEDIT4 file is in the ANSI code page; anything else without a mark is UTF-8.
bool StartsAnsiHeader(const std::string& bytes) {
  // Skips the blanks and empty lines that the header search in ParseRegFileText also allows. This
  // is only a prefix test to choose the decoding; the exact comparison follows on the decoded
  // line.
  size_t start = bytes.find_first_not_of(" \t\r\n");
  return start != std::string::npos && bytes.compare(start, sizeof kVersion4 - 1, kVersion4) == 0;
}

}  // namespace

// Picks the decoding from the first bytes, finds the header, then lets Parser handle the rest. On
// failure entries is empty and the message goes to error, which may be null. Nothing is put into
// the registry store here.
bool ParseRegFileText(const std::string& bytes, const std::string& origin,
                      std::vector<RegFileEntry>* entries, std::string* error) {
  entries->clear();
  auto fail = [&](int line, const std::string& what) {
    if (error) *error = origin + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
    return false;
  };
  Wide text;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    if (bytes.size() % 2 != 0) return fail(0, "UTF-16 text with an odd number of bytes");
    for (size_t k = 2; k + 1 < bytes.size(); k += 2)
      text.push_back(static_cast<WCHAR>(b[k] | b[k + 1] << 8));
  } else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    return fail(0, "UTF-16 big-endian text is not a registry file regedit writes");
  } else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    // The mark is skipped, or it would become the first character of the header and spoil the
    // comparison.
    text = Widen(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
  } else if (StartsAnsiHeader(bytes)) {
    text = Widen(932, bytes.data(), bytes.size());
  } else {
    text = Widen(CP_UTF8, bytes.data(), bytes.size());
  }

  std::vector<Wide> lines = SplitLines(text);
  size_t header = 0;
  while (header < lines.size() && SkipSpace(TrimRight(lines[header]), 0) ==
                                      TrimRight(lines[header]).size())
    ++header;
  if (header == lines.size()) return fail(0, "empty file, not a registry file");
  Wide first = TrimRight(lines[header]);
  first = first.substr(SkipSpace(first, 0));
  bool v5 = first == Widen(CP_UTF8, kVersion5, sizeof kVersion5 - 1);
  bool v4 = first == Widen(CP_UTF8, kVersion4, sizeof kVersion4 - 1);
  if (!v5 && !v4)
    return fail(static_cast<int>(header + 1), std::string("not a registry file: expected \"") +
                                                  kVersion5 + "\" or \"" + kVersion4 + "\"");
  // lines is empty from here on; header and first were taken from it before.
  Parser parser(std::move(lines), v5);
  Failure failure;
  if (!parser.Run(header, entries, &failure)) {
    // Entries read before the faulty line are dropped, so a caller gets the whole file or nothing.
    entries->clear();
    return fail(failure.line, failure.what);
  }
  return true;
}

bool ParseRegFile(const std::string& path, std::vector<RegFileEntry>* entries,
                  std::string* error) {
  entries->clear();
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  // Opened without waiting (a FIFO would block the open), then taken only when it is a
  // regular file within the limit.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Kept at once, because later calls may change errno before the message is built.
    const int err = errno;
    if (err == ENOENT) return fail("no such file");
    return fail(std::string("cannot open the file (") + strerror(err) + ")");
  }
  struct stat st;
  std::string bytes;
  // Doubles as the failure flag: each branch below only fills it in, so all paths reach the one
  // close(fd), and errno has been turned into text before close can change it.
  std::string what;
  if (fstat(fd, &st) != 0) {
    what = std::string("cannot read the file (") + strerror(errno) + ")";
  } else if (S_ISDIR(st.st_mode)) {
    // A folder can be opened for reading, so it is recognised only here.
    what = "is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    what = "not a regular file (a device, a pipe or a socket)";
  } else if (static_cast<uint64_t>(st.st_size) > kRegFileLimit) {
    what = "larger than the registry file limit of " + std::to_string(kRegFileLimit) + " bytes";
  } else {
    char block[65536];
    for (;;) {
      const ssize_t got = read(fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        what = std::string("cannot read the file (") + strerror(errno) + ")";
        break;
      }
      if (got == 0) break;
      // The size is checked again while reading, since the file may have grown since fstat. bytes
      // never exceeds the limit, so the subtraction cannot wrap.
      if (static_cast<size_t>(got) > kRegFileLimit - bytes.size()) {
        what = "larger than the registry file limit of " + std::to_string(kRegFileLimit) +
               " bytes";
        break;
      }
      bytes.append(block, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (!what.empty()) return fail(what);
  return ParseRegFileText(bytes, path, entries, error);
}

// Parses the file and discards the entries; the registry store is not touched.
bool CheckRegFile(const std::string& path, std::string* error) {
  std::vector<RegFileEntry> entries;
  return ParseRegFile(path, &entries, error);
}
