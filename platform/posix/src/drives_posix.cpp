// The drive map and the resolution of Win32 paths to host paths.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "drive_map.h"
#include "folder_index.h"
#include "regular_file.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The folder of drive letter (upper case) from its own variable TAVILON_DRIVE_<letter>,
// which holds the folder as it stands, ':' and all; false when that is unset or empty.
bool LetterVariableRoot(char letter, std::string* root) {
  char name[] = "TAVILON_DRIVE_?";
  name[sizeof name - 2] = letter;
  const char* value = getenv(name);
  if (!value || !*value) return false;
  root->assign(value);
  return true;
}

}  // namespace

std::string DriveRoot(char letter) {
  letter = UpperLetter(letter);
  std::string root = letter == 'C' ? "/" : "";
  if (IsDriveLetter(letter) && LetterVariableRoot(letter, &root)) return root;
  const char* map = getenv("TAVILON_DRIVES");
  if (!map) return root;
  const char* p = map;
  while (*p) {
    const char* end = strchr(p, ':');
    if (!end) end = p + strlen(p);
    if (end - p >= 3 && IsDriveLetter(p[0]) && p[1] == '=' && UpperLetter(p[0]) == letter) {
      root.assign(p + 2, end);
    }
    p = *end ? end + 1 : end;
  }
  return root;
}

namespace {

std::string Join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of dir named name, exactly or else without regard to ASCII case; "" if none.
std::string FindEntry(const std::string& dir, const std::string& name) {
  std::string exact = Join(dir, name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return name;
  return FindEntryNoCase(dir, name);
}

}  // namespace

bool ResolveWin32Path(const char* path, ResolvedPath* out) {
  *out = ResolvedPath();
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // The path is a code-page text, taken apart by characters; each name is then converted
  // to the host's UTF-8.
  const std::string_view text = path;
  size_t at = 0;
  std::string root;  // UTF-8
  if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
    root = DriveRoot(text[0]);
    at = 2;
  } else if (IsWin32Separator(text[0])) {
    if (text.size() >= 2 && IsWin32Separator(text[1])) {  // UNC names are not served
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    root = DriveRoot('C');
  } else {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    root = cwd;
  }
  if (root.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::vector<std::string> parts;  // UTF-8
  for (const std::string& part : win32path::Components(text.substr(at))) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (win32path::FindChar(part, "<>:\"|?*") != win32path::npos) {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    parts.push_back(AnsiToUtf8(part));
  }
  std::string host = root;
  // When the path exists exactly as written, every component is found as written: one
  // look at the whole path answers what the walk below would.
  std::string exact = root;
  for (const std::string& part : parts) exact = Join(exact, part);
  struct stat whole;
  // A separator at the end names a folder: the host path keeps it, so that a file there
  // is not found (ENOTDIR, ERROR_PATH_NOT_FOUND).
  const std::string end = !parts.empty() && win32path::EndsWithSeparator(text) ? "/" : "";
  if (!parts.empty() && lstat(exact.c_str(), &whole) == 0) {
    out->host = exact + end;
    return true;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string found = out->parentMissing ? std::string() : FindEntry(host, parts[i]);
    if (found.empty()) {
      if (i + 1 < parts.size()) out->parentMissing = true;
      found = parts[i];
    }
    host = Join(host, found);
  }
  out->host = host + end;
  return true;
}

unsigned long Win32ErrorFor(int error, const ResolvedPath& path) {
  switch (error) {
    case ENOENT:
      return path.parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

int OpenWin32PathForReading(const char* path) {
  ResolvedPath resolved;
  if (!ResolveWin32Path(path, &resolved)) return -1;
  struct stat st;
  const int fd = OpenRegularHostFile(resolved.host.c_str(), 0, &st);
  if (fd < 0) SetLastError(static_cast<DWORD>(Win32ErrorFor(errno, resolved)));
  return fd;
}
