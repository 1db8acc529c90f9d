#include <cstring>
#include <string>
#include <vector>

#include "system_identity.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

UINT Answer(const std::string& text, LPSTR buffer, UINT size) {
  const UINT needed = static_cast<UINT>(text.size() + 1);
  if (buffer && size >= needed) {
    memcpy(buffer, text.c_str(), needed);
    return needed - 1;
  }
  return needed;
}

std::string WindowsFolder(bool family9x) {
  const char* key = family9x ? "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
                             : "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  std::string root;
  if ((ReadRegistryText(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "WindowsDirectory", &root) &&
       !root.empty()) ||
      (ReadRegistryText(HKEY_LOCAL_MACHINE, key, "SystemRoot", &root) && !root.empty())) {
    return std::string(win32path::WithoutTrailingSeparators(root, 3));
  }
  return family9x ? "C:\\WINDOWS" : "C:\\Windows";
}

// A lexical full path of a code-page text: separators become '\', "." and ".." go, and
// dots are trimmed as the system trims them: one dot at the end of a folder's name, every
// dot and blank at the end of the last name. A drive-relative or relative text is taken
// from the root of drive C:.
std::string FullPath(const std::string& path) {
  std::string drive = "C:";
  std::string_view rest = path;
  if (path.size() >= 2 && IsDBCSLeadByte(static_cast<BYTE>(path[0])) == 0 && path[1] == ':') {
    drive = path.substr(0, 2);
    rest.remove_prefix(2);
  }
  const bool closed = win32path::EndsWithSeparator(rest);
  const std::vector<std::string> given = win32path::Components(rest);
  std::vector<std::string> parts;
  for (size_t i = 0; i < given.size(); ++i) {
    std::string part = given[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // '.' and ' ' are single-byte characters that are never the second byte of another.
    if (i + 1 == given.size() && !closed) {
      while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    } else if (part.back() == '.') {
      part.pop_back();
    }
    if (!part.empty()) parts.push_back(part);
  }
  std::string out = drive;
  for (const std::string& p : parts) out += "\\" + p;
  if (parts.empty()) out += "\\";
  return out;
}

// A variable's value when it is set and not empty; an over-long one is kept whole, so that
// the caller can refuse it.
bool Variable(const char* name, std::string* value) {
  DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
  if (n <= 1) return false;
  std::vector<char> buffer(n);
  DWORD m = GetEnvironmentVariableA(name, buffer.data(), n);
  if (m == 0 || m >= n) return false;
  value->assign(buffer.data(), m);
  return true;
}

}  // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return Answer(WindowsFolder(SystemIsWin9xFamily()), buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  const bool family9x = SystemIsWin9xFamily();
  return Answer(WindowsFolder(family9x) + (family9x ? "\\SYSTEM" : "\\system32"), buffer, size);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string value;
  if (!Variable("TMP", &value) && !Variable("TEMP", &value) && !Variable("USERPROFILE", &value)) {
    value = WindowsFolder(SystemIsWin9xFamily());
  }
  if (value.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  std::string path = FullPath(value);
  if (!win32path::EndsWithSeparator(path)) path += '\\';
  if (path.size() > MAX_PATH - 1) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  return Answer(path, buffer, size);
}
