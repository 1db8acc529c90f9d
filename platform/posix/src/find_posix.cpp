#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "drive_map.h"
#include "file_time.h"
#include "handle_table.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

struct Search : KernelObject {
  Search() : KernelObject(kSearch) {}
  std::string folder;              // host path of the folder
  std::vector<std::string> names;  // host names (UTF-8) still to hand out
  size_t next = 0;
};

// Fills data for the next name that can still be looked at; false at the end.
bool Fill(Search& s, LPWIN32_FIND_DATAA data) {
  while (s.next < s.names.size()) {
    const std::string& name = s.names[s.next++];
    struct stat st;
    std::string host = s.folder + "/" + name;
    if (stat(host.c_str(), &st) != 0) continue;
    std::string ansi = Utf8ToAnsi(name);
    if (ansi.size() >= MAX_PATH) continue;
    memset(data, 0, sizeof *data);
    data->dwFileAttributes =
        S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    memcpy(data->cFileName, ansi.c_str(), ansi.size() + 1);
    return true;
  }
  return false;
}

// Whether a name matches a pattern of '*' (any run of characters) and '?' (one
// character), both code-page texts: characters are whole, letters A-Z match either case.
// One step back to the last '*' on a mismatch keeps it within name x pattern steps.
bool Matches(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t starP = win32path::npos, starN = 0;
  while (n < name.size()) {
    const size_t nl = win32path::CharLength(name, n);
    if (p < pattern.size()) {
      const size_t pl = win32path::CharLength(pattern, p);
      if (pl == 1 && pattern[p] == '*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if ((pl == 1 && pattern[p] == '?') ||
          win32path::SameName(name.substr(n, nl), pattern.substr(p, pl))) {
        n += nl;
        p += pl;
        continue;
      }
    }
    if (starP == win32path::npos) return false;
    p = starP;
    starN += win32path::CharLength(name, starN);
    n = starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The pattern is a code-page text: its folder ends at the last separator character.
  const std::string text = pattern;
  const std::string_view cut = win32path::FolderOf(text);
  const std::string folder = cut.empty() ? std::string(".") : std::string(cut);
  const std::string last(win32path::LastComponent(text));
  const bool all = last == "*" || last == "*.*";
  const bool wild = !all && win32path::FindChar(last, "*?") != win32path::npos;
  ResolvedPath resolved;
  if (!ResolveWin32Path(folder.c_str(), &resolved)) return INVALID_HANDLE_VALUE;
  DIR* dir = opendir(resolved.host.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  search->folder = resolved.host;
  // A plain name in the host's own characters (UTF-8): ASCII letters match in either case
  // and every other character only itself, as in the code page. A pattern is matched
  // against each name in the code page.
  const std::string wanted = wild ? std::string() : AnsiToUtf8(last);
  while (struct dirent* e = readdir(dir)) {
    const bool match = all || (wild ? Matches(Utf8ToAnsi(e->d_name), last)
                                    : strcasecmp(e->d_name, wanted.c_str()) == 0);
    if (match) search->names.push_back(e->d_name);
  }
  closedir(dir);
  if (!Fill(*search, data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return AddHandle(std::move(search));
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data) {
  KernelObject* object = FindHandle(search, KernelObject::kSearch);
  if (!object || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!Fill(*static_cast<Search*>(object), data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE search) { return RemoveHandle(search, KernelObject::kSearch) ? TRUE : FALSE; }
