#include "textcodec/path_macros.h"

#include <cstring>
#include <vector>

#include "items/text_cut.h"
#include "osquery/registry_text.h"
#include "osquery/session.h"
#include "tav/platform.h"
#include "tav/win32_path.h"
#include "textcodec/dbcs.h"
#include "textcodec/escape_codec.h"

namespace {

const char kNotFound[] = "%NOTFOUND%";
const size_t kMaxReplacement = 260;
const size_t kRegistryBuffer = 1024;
const DWORD kIniBuffer = 2048;

// The first occurrence of what at a character boundary at or after from (itself a
// character boundary), or npos.
size_t FindText(const std::string& text, const std::string& what, size_t from = 0) {
  if (what.empty()) return std::string::npos;
  size_t i = from;
  while (i < text.size()) {
    if (text.compare(i, what.size(), what) == 0) return i;
    i += CharLengthAt(text, i);
  }
  return std::string::npos;
}

// Cut to 260 bytes without leaving half a double-byte character.
std::string Cut(std::string_view text) { return CutBeforeCharacter(text, kMaxReplacement); }

// Splits at the first sep: head before it, tail after it; without sep head is the whole.
void SplitAt(const std::string& text, const std::string& sep, std::string* head, std::string* tail,
             bool* found = nullptr) {
  const size_t at = FindText(text, sep);
  if (found) *found = at != std::string::npos;
  if (at == std::string::npos) {
    *head = text;
    tail->clear();
    return;
  }
  *head = text.substr(0, at);
  *tail = text.substr(at + sep.size());
}

HKEY HiveOf(const std::string& name) {
  if (name == "HKCU") return HKEY_CURRENT_USER;
  if (name == "HKCR") return HKEY_CLASSES_ROOT;
  if (name == "HKU") return HKEY_USERS;
  return HKEY_LOCAL_MACHINE;
}

struct Expansion {
  std::string replacement;
  size_t consumed = 0;
  bool ok = true;  // false: leave the text as it stands
};

bool NextIsBackslash(const std::string& text, size_t at) {
  return at < text.size() && text[at] == '\\';
}

// Rows 7 and 8: a value of a fixed key.
Expansion FixedRegistry(const std::string& text, size_t p, const char* macro, const char* key,
                        const char* value) {
  Expansion e;
  const size_t length = strlen(macro);
  std::string read;
  const RegistryRead r =
      ReadRegistryTextValue(HKEY_LOCAL_MACHINE, key, value, kRegistryBuffer, &read);
  e.consumed = length;
  if (r == RegistryRead::kRead) {
    e.replacement = Cut(read);
    return e;
  }
  e.replacement = r == RegistryRead::kNoKey ? kNotFound : "";
  if (NextIsBackslash(text, p + length)) ++e.consumed;
  return e;
}

// Rows 9 to 11 once HIVE, KEY, VALUE and REMOVE are known.
Expansion RegistryMacro(const std::string& text, size_t close, size_t p, const std::string& hive,
                        const std::string& key, const std::string& value,
                        const std::string& remove) {
  Expansion e;
  e.consumed = close + 1 - p;
  std::string read;
  if (ReadRegistryTextValue(HiveOf(hive), key.c_str(), value.c_str(), kRegistryBuffer, &read) ==
      RegistryRead::kRead) {
    e.replacement = Cut(ReplaceAll(read, remove, ""));
    return e;
  }
  e.replacement = kNotFound;
  if (NextIsBackslash(text, close + 1)) ++e.consumed;
  return e;
}

// SEP, then A SEP B SEP C [SEP REMOVE], as rows 11 and 13 take their arguments.
void SeparatedArguments(const std::string& args, std::string* a, std::string* b, std::string* c,
                        std::string* remove) {
  std::string sep, rest;
  SplitAt(args, "_", &sep, &rest);
  if (sep == "<US>") sep = "_";
  std::string tail;
  SplitAt(rest, sep, a, &tail);
  rest = tail;
  SplitAt(rest, sep, b, &tail);
  rest = tail;
  bool more = false;
  SplitAt(rest, sep, c, &tail, &more);
  *remove = more ? tail : std::string();
  if (*remove == "<EMPTY>") remove->clear();
}

std::string WindowsDirText() {
  char buffer[MAX_PATH + 1];
  const uint32_t n = GetWindowsDir(buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

std::string SystemDirText() {
  char buffer[MAX_PATH + 1];
  const UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The temporary folder without its trailing backslash; empty when the call failed or the
// folder did not fit.
std::string TempDirText() {
  char buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return std::string();
  std::string path(buffer, n);
  if (win32path::EndsWithSeparator(path)) path.pop_back();  // '\' is one byte
  return path;
}

std::string EnvironmentText(const std::string& name) {
  const std::string source = "%" + name + "%";
  std::string text;
  if (!ExpandEnvironmentText(source.c_str(), &text)) return source;
  // However long, the whole expansion, cut like every other replacement.
  return Cut(text);
}

struct Opener {
  const char* text;
  int row;
};
const Opener kOpeners[] = {
    {"$(WINDIR)", 1}, {"$(WINSYS)", 2},     {"$(WINTMP)", 3},     {"$(UNKNOWN)", 4},
    {"$(QKTXR)", 5},  {"$(TXREXECDRV)", 6}, {"$(COMMONDOCS)", 7}, {"$(PROGRAMFILES)", 8},
    {"$(REG_", 9},    {"$(REG2_", 10},      {"$(REGEX_", 11},     {"$(ENV_", 12},
    {"$(INIEX_", 13},
};

Expansion Expand(const std::string& text, size_t p, const Opener& opener) {
  const size_t openerLength = strlen(opener.text);
  Expansion e;
  switch (opener.row) {
    case 1:
      e.replacement = WindowsDirText();
      e.consumed = openerLength;
      return e;
    case 2:
      e.replacement = SystemDirText();
      e.consumed = openerLength;
      return e;
    case 3:
      e.replacement = TempDirText();
      e.consumed = openerLength;
      return e;
    case 4:
      e.consumed = openerLength;
      return e;
    case 5:
      e.replacement = Cut(GetInstallPath());
      e.consumed = openerLength;
      return e;
    case 6: {
      const std::string path = GetInstallPath();
      e.replacement = path.size() >= 2 && path[1] == ':' ? Cut(path) : "C:";
      e.consumed = openerLength;
      return e;
    }
    case 7:
      return FixedRegistry(text, p, opener.text,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           "Common Documents");
    case 8:
      return FixedRegistry(text, p, opener.text, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                           "ProgramFilesDir");
    case 12: {
      // Parentheses nest; the opener's own "(" counts.
      int depth = 0;
      size_t i = p;
      size_t close = std::string::npos;
      while (i < text.size()) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) {
          close = i;
          break;
        }
        i += CharLengthAt(text, i);
      }
      const size_t nameStart = p + openerLength;
      const size_t nameEnd = close == std::string::npos ? text.size() : close;
      const std::string name =
          nameEnd > nameStart ? text.substr(nameStart, nameEnd - nameStart) : std::string();
      e.replacement = EnvironmentText(name);
      e.consumed = (close == std::string::npos ? text.size() : close + 1) - p;
      return e;
    }
    default:
      break;
  }
  // Rows 9, 10, 11 and 13: through the first ")" at or after P.
  const size_t close = FindText(text, ")", p);
  if (close == std::string::npos) {
    e.ok = false;
    return e;
  }
  const size_t argsStart = p + openerLength;
  const std::string args = close > argsStart ? text.substr(argsStart, close - argsStart) : "";
  std::string hive, key, value, remove, rest;
  switch (opener.row) {
    case 9:
    case 10: {
      const std::string sep = opener.row == 9 ? "_" : ";";
      SplitAt(args, sep, &hive, &rest);
      bool second = false;
      std::string tail;
      SplitAt(rest, sep, &key, &tail, &second);
      if (second) {
        value = tail;
      } else {
        value = key;
        key.clear();
      }
      return RegistryMacro(text, close, p, hive, key, value, std::string());
    }
    case 11:
      SeparatedArguments(args, &hive, &key, &value, &remove);
      return RegistryMacro(text, close, p, hive, key, value, remove);
    default: {  // 13
      std::string file, section, entry;
      SeparatedArguments(args, &file, &section, &entry, &remove);
      std::vector<char> buffer(kIniBuffer, '\0');
      const DWORD n = GetPrivateProfileStringA(section.c_str(), entry.c_str(), "WOLBEMPTY",
                                               buffer.data(), kIniBuffer, file.c_str());
      const std::string read(buffer.data(), n < kIniBuffer ? n : kIniBuffer - 1);
      e.replacement = read == "WOLBEMPTY" ? std::string(kNotFound) : Cut(ReplaceAll(read, remove, ""));
      e.consumed = close + 1 - p;
      return e;
    }
  }
}

}  // namespace

std::string GetInstallPath() {
  std::string path;
  if (ReadRegistryTextValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Veltran\\Kelvoran", "InstallPath",
                            kRegistryBuffer, &path) != RegistryRead::kRead) {
    return std::string();
  }
  return path;
}

namespace {

constexpr size_t kRows = sizeof kOpeners / sizeof kOpeners[0];
// The longest opener, "$(PROGRAMFILES)".
constexpr size_t kLongestOpener = 15;

// The row of the macro ExpandFirstMacro takes, and where it stands: the lowest row of the
// table that occurs anywhere, at its first occurrence. row kRows: no macro.
struct Found {
  size_t row = kRows;
  size_t at = std::string::npos;
};

Found FindLowestRow(const std::string& text) {
  // One walk over the characters finds the first occurrence of every opener; the lowest
  // row that occurs is taken, as testing the openers one after another would take it.
  // Only rows below the best so far can still win, and none of them has occurred yet.
  Found found;
  for (size_t i = 0; i < text.size() && found.row > 0; i += CharLengthAt(text, i)) {
    if (text[i] != '$' || i + 1 >= text.size() || text[i + 1] != '(') continue;
    for (size_t r = 0; r < found.row; ++r) {
      if (text.compare(i, strlen(kOpeners[r].text), kOpeners[r].text) == 0) {
        found.row = r;
        found.at = i;
        break;
      }
    }
  }
  return found;
}

// The first opener of row at a character boundary at or after from (a boundary), or npos.
size_t FindRow(const std::string& text, size_t row, size_t from) {
  const char* opener = kOpeners[row].text;
  for (size_t i = from; i < text.size(); i += CharLengthAt(text, i)) {
    if (text[i] == '$' && text.compare(i, strlen(opener), opener) == 0) return i;
  }
  return std::string::npos;
}

// Whether the text made of before and the replacement, then the rest of the text being
// expanded, holds no opener that the texts did not hold apart and keeps the rest's
// characters as they were: the replacement holds neither "$" nor "(" and ends with a
// whole character, and no "$" stands in the last bytes of before that an opener running
// into the replacement could start with. ("$" and "(" are never second bytes.)
bool JoinsCleanly(const std::string& before, const std::string& replacement) {
  if (replacement.find_first_of("$(") != std::string::npos) return false;
  for (size_t i = 0; i < replacement.size(); i += CharLengthAt(replacement, i)) {
    if (i + 1 == replacement.size() && IsDBCSLeadByte(static_cast<BYTE>(replacement[i])))
      return false;
  }
  const size_t tail = before.size() > kLongestOpener ? before.size() - kLongestOpener : 0;
  return before.find('$', tail) == std::string::npos;
}

}  // namespace

std::string ExpandFirstMacro(std::string text) {
  const Found found = FindLowestRow(text);
  if (found.row == kRows) return text;
  const size_t p = found.at;
  const Expansion e = Expand(text, p, kOpeners[found.row]);
  if (!e.ok) return text;
  const std::string prefix = text.substr(0, p);
  std::string suffix = p + e.consumed < text.size() ? text.substr(p + e.consumed) : "";
  if (prefix.empty() && e.replacement.empty() && !suffix.empty() && suffix[0] == '\\') {
    suffix.erase(0, 1);
  }
  return prefix + e.replacement + suffix;
}

size_t MacroRoundBound(const std::string& text) {
  size_t openers = 0;
  for (size_t i = 0; i + 1 < text.size(); i += CharLengthAt(text, i))
    if (text[i] == '$' && text[i + 1] == '(') ++openers;
  return kMaxMacroRounds + openers;
}

// The rounds of ExpandFirstMacro, taken without walking the whole text each round where
// that cannot change what they give: once a walk has found the lowest row present, every
// further macro of that row is expanded in the same pass from left to right, as long as
// each replacement joins cleanly (JoinsCleanly), since the next round would take the next
// macro of that row then. A replacement that may hold or make a macro ends the pass, and
// the next round walks the whole text again.
std::string ExpandMacros(std::string text, bool* complete) {
  const size_t bound = MacroRoundBound(text);
  size_t rounds = 0;
  bool ended = false;
  while (!ended && rounds < bound) {
    const Found found = FindLowestRow(text);
    if (found.row == kRows) break;
    const Opener& opener = kOpeners[found.row];
    size_t at = found.at;  // in text, the macro of this round
    std::string out = text.substr(0, at);  // the expanded text before it
    for (;;) {
      const Expansion e = Expand(text, at, opener);
      size_t rest = at + e.consumed;
      // A macro left as it stands, or a replacement equal to the macro's own text, leaves
      // the text as it was: nothing more changes.
      const bool dropBackslash = e.ok && out.empty() && e.replacement.empty() &&
                                 rest < text.size() && text[rest] == '\\';
      if (!e.ok || (!dropBackslash && text.compare(at, e.consumed, e.replacement) == 0)) {
        ended = true;
        out.append(text, at, std::string::npos);
        break;
      }
      if (dropBackslash) ++rest;
      const bool clean = JoinsCleanly(out, e.replacement);
      out += e.replacement;
      ++rounds;
      const size_t next = clean && rounds < bound ? FindRow(text, found.row, rest)
                                                  : std::string::npos;
      if (next == std::string::npos) {
        out.append(text, rest, std::string::npos);
        break;
      }
      out.append(text, rest, next - rest);
      at = next;
    }
    text.swap(out);
  }
  // The bound ended the rounds: one more tells whether the text had come to its end.
  if (complete) *complete = ended || rounds < bound || ExpandFirstMacro(text) == text;
  return text;
}
