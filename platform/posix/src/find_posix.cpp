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

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string text = pattern;
  size_t cut = text.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string(".") : text.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
  const bool all = last == "*" || last == "*.*";
  if (!all && last.find_first_of("*?") != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  ResolvedPath resolved;
  if (!ResolveWin32Path(folder.c_str(), &resolved)) return INVALID_HANDLE_VALUE;
  DIR* dir = opendir(resolved.host.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  search->folder = resolved.host;
  // The name asked for, in the host's own characters: ASCII letters match in either case.
  const std::string wanted = AnsiToUtf8(last);
  while (struct dirent* e = readdir(dir)) {
    if (all || strcasecmp(e->d_name, wanted.c_str()) == 0) search->names.push_back(e->d_name);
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
