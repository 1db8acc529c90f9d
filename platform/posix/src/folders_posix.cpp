#include <cstring>
#include <string>
#include <vector>

#include "system_identity.h"
#include "tav/platform.h"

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
    while (root.size() > 3 && root.back() == '\\') root.pop_back();
    return root;
  }
  return family9x ? "C:\\WINDOWS" : "C:\\Windows";
}

// A lexical full path: separators become '\', "." and ".." go; a drive-relative or
// relative text is taken from the root of drive C:.
std::string FullPath(const std::string& path) {
  std::string drive = "C:";
  size_t at = 0;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    at = 2;
  }
  std::vector<std::string> parts;
  while (at <= path.size()) {
    size_t end = path.find_first_of("\\/", at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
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
  if (path.back() != '\\') path += '\\';
  if (path.size() > MAX_PATH - 1) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  return Answer(path, buffer, size);
}
