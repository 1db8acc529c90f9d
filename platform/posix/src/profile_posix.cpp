#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "drive_map.h"
#include "regular_file.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

// INI files are small; a file beyond this is read no further.
const size_t kMaxFile = 16u << 20;

struct Entry {
  std::string name;
  std::string value;
};
struct Section {
  std::string name;
  std::vector<Entry> entries;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool ReadIni(LPCSTR file, std::vector<Section>* sections) {
  std::string name = file ? file : "";
  if (name.empty()) return false;
  // A bare name (no folder, no drive) is a file of the Windows folder.
  if (win32path::FindChar(name, "\\/:") == win32path::npos) {
    char windows[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    if (n == 0 || n >= sizeof windows) return false;
    name = std::string(windows) + "\\" + name;
  }
  ResolvedPath resolved;
  if (!ResolveWin32Path(name.c_str(), &resolved)) return false;
  // A regular file only: a FIFO or a device would hold the read or never end it. (No C++
  // streams: they would bring the runtime's locale into the module, which keeps its
  // allocations past an unload.)
  struct stat st;
  const int fd = OpenRegularHostFile(resolved.host.c_str(), 0, &st);
  if (fd < 0) return false;
  const size_t want =
      static_cast<size_t>(st.st_size) < kMaxFile ? static_cast<size_t>(st.st_size) : kMaxFile;
  std::string text(want, '\0');
  size_t got = 0;
  while (got < want) {
    const ssize_t n = read(fd, &text[got], want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(got);
  Section* current = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      // The last ']' character: the second byte of ゾ (83 5D) is none.
      size_t close = std::string::npos;
      for (size_t i = win32path::FindChar(line, "]"); i != win32path::npos;
           i = win32path::FindChar(line, "]", i + 1))
        close = i;
      if (close != std::string::npos && close > 0) {
        sections->push_back(Section{Trim(line.substr(1, close - 1)), {}});
        current = &sections->back();
        continue;
      }
    }
    if (!current) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      current->entries.push_back(Entry{line, std::string()});
    } else {
      current->entries.push_back(Entry{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
  }
  return true;
}

// Copies a value as the call does: cut to size - 1, quotes of a quoted value dropped.
DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
  std::string v = value;
  bool quoted = false;
  if (v.size() > 1 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
    quoted = true;
    v.erase(0, 1);
  }
  size_t n = v.size() < size - 1 ? v.size() : size - 1;
  memcpy(buffer, v.data(), n);
  buffer[n] = '\0';
  if (quoted && size >= v.size() && n > 0) buffer[--n] = '\0';
  return static_cast<DWORD>(n);
}

// A list of names, each with its NUL, and a final NUL; cut as the call cuts it.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD at = 0;
  for (const std::string& n : names) {
    if (at + n.size() + 1 > size - 1) {
      // What fits of this name, then the closing NULs.
      const DWORD room = size - 1 - at;
      if (room > 0) {
        memcpy(buffer + at, n.data(), room - 1);
        buffer[at + room - 1] = '\0';
      }
      buffer[size - 1] = '\0';
      return size - 2;
    }
    memcpy(buffer + at, n.c_str(), n.size() + 1);
    at += static_cast<DWORD>(n.size() + 1);
  }
  buffer[at] = '\0';
  return at;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                               DWORD size, LPCSTR file) {
  if (!buffer || size == 0) return 0;
  std::vector<Section> sections;
  const bool read = ReadIni(file, &sections);
  if (read && !section) {
    std::vector<std::string> names;
    for (const Section& s : sections) names.push_back(s.name);
    return CopyList(names, buffer, size);
  }
  const Section* found = nullptr;
  for (const Section& s : sections) {
    if (section && win32path::SameName(s.name, section)) {
      found = &s;
      break;
    }
  }
  if (found && !key) {
    std::vector<std::string> names;
    for (const Entry& e : found->entries) names.push_back(e.name);
    return CopyList(names, buffer, size);
  }
  if (found) {
    for (const Entry& e : found->entries) {
      if (win32path::SameName(e.name, key)) return CopyValue(e.value, buffer, size);
    }
  }
  std::string fallback = defaultText ? defaultText : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  const size_t n = fallback.size() < size - 1 ? fallback.size() : size - 1;
  memcpy(buffer, fallback.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}
