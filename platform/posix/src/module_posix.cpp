#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "ansi_text.h"
#include "drive_map.h"
#include "system_modules.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

// A module name as the A calls take it (code page) in the host's form: UTF-8, '/' between
// folders. A path on a drive goes through the drive map ("" for a drive that is not
// there); any other keeps its folders, the separators replaced after the conversion,
// where no second byte of a character can be taken for one.
std::string HostName(const char* name) {
  if (IsDriveLetter(name[0]) && name[1] == ':') {
    ResolvedPath resolved;
    return ResolveWin32Path(name, &resolved) ? resolved.host : std::string();
  }
  std::string s = AnsiToUtf8(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool HasSeparator(const char* name) { return win32path::FindSeparator(name) != win32path::npos; }

// Windows appends ".DLL" to a name without an extension; a trailing dot means none. The
// name is a host name (UTF-8).
std::string WithDefaultExtension(std::string name) {
  size_t slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (!base.empty() && base.back() == '.') {
    name.pop_back();
  } else if (base.find('.') == std::string::npos) {
    name += ".DLL";
  }
  return name;
}

std::string ProgramDirectory() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = 0;
  std::string s(path);
  size_t slash = s.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
}

// The entry of dir whose name equals file regardless of case, or "".
std::string FindNoCase(const std::string& dir, const std::string& file) {
  std::string exact = dir + "/" + file;
  if (access(exact.c_str(), F_OK) == 0) return exact;
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return std::string();
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, file.c_str()) == 0) {
      found = dir + "/" + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string ResolvePath(const std::string& path) {
  if (access(path.c_str(), F_OK) == 0) return path;
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  return FindNoCase(dir, path.substr(slash + 1));
}

void* Open(const std::string& file, int extra = 0) {
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | extra);
}

// The file of a loaded module whose base name equals the name regardless of case, or "".
std::string LoadedByBaseName(const std::string& name) {
  struct Search {
    const std::string* name;
    std::string found;
  } search{&name, std::string()};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) -> int {
        Search* s = static_cast<Search*>(data);
        if (!info->dlpi_name || !*info->dlpi_name) return 0;  // the program itself
        const char* slash = strrchr(info->dlpi_name, '/');
        const char* base = slash ? slash + 1 : info->dlpi_name;
        if (strcasecmp(base, s->name->c_str()) != 0) return 0;
        s->found = info->dlpi_name;
        return 1;
      },
      &search);
  return search.found;
}

// The system folder as a host folder (UTF-8), through the drive map; "" when unknown.
std::string SystemDirectory() {
  char path[MAX_PATH + 1] = {0};
  UINT n = GetSystemDirectoryA(path, sizeof path);
  ResolvedPath resolved;
  if (n == 0 || n >= sizeof path || !ResolveWin32Path(path, &resolved)) return std::string();
  return resolved.host;
}

constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                               LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                               LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// Finds and opens a module as LoadLibraryExA does with the flags. Without search flags: a module already loaded with the base name, then the
// program's folder, the loader's own search path and the current directory. With them:
// the loaded module, then only the folders they name.
void* Locate(LPCSTR name, DWORD flags) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string host = HostName(name);
  if (host.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string file = WithDefaultExtension(host);
  void* handle = nullptr;
  if (HasSeparator(name)) {
    std::string path = ResolvePath(file);
    if (!path.empty()) handle = Open(path);
  } else {
    // As on Windows, a module already in memory with the name is the one answered,
    // whichever folder it came from.
    const std::string loaded = LoadedByBaseName(file);
    if (!loaded.empty()) handle = Open(loaded, RTLD_NOLOAD);
    if (!handle && (flags & kSearchFlags) != 0) {
      const bool application = (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                         LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) != 0;
      const bool system = (flags & (LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                    LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) != 0;
      // No folders are ever added with AddDllDirectory here: the user folders are none.
      if (application) {
        std::string path = FindNoCase(ProgramDirectory(), file);
        if (!path.empty()) handle = Open(path);
      }
      if (!handle && system) {
        const std::string dir = SystemDirectory();
        std::string path = dir.empty() ? std::string() : FindNoCase(dir, file);
        if (!path.empty()) handle = Open(path);
      }
    } else if (!handle) {
      std::string path = FindNoCase(ProgramDirectory(), file);
      if (!path.empty()) handle = Open(path);
      if (!handle) handle = Open(file);  // the loader's own search path
      if (!handle) {
        path = FindNoCase(".", file);
        if (!path.empty()) handle = Open(path);
      }
    }
  }
  if (!handle) SetLastError(ERROR_MOD_NOT_FOUND);
  return handle;
}

}  // namespace

HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD flags) {
  if (HMODULE system = FindSystemModule(name)) return system;
  return static_cast<HMODULE>(Locate(name, flags));
}

HMODULE LoadLibraryA(LPCSTR name) { return LoadLibraryExA(name, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
  if (IsSystemModule(module)) return TRUE;  // the layer's own modules stay
  if (!module || dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (IsSystemModule(module)) {
    FARPROC function = SystemModuleFunction(module, name);
    if (!function) SetLastError(ERROR_PROC_NOT_FOUND);
    return function;
  }
  void* symbol = dlsym(module, name);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC proc;
  static_assert(sizeof proc == sizeof symbol, "function and data pointers differ in size");
  memcpy(&proc, &symbol, sizeof proc);
  return proc;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
  if (HMODULE system = FindSystemModule(name)) return system;
  if (!*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only modules in memory: by their base name, or by their path.
  const std::string host = HostName(name);
  if (host.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string file = WithDefaultExtension(host);
  std::string loaded;
  if (HasSeparator(name)) {
    loaded = ResolvePath(file);
  } else {
    loaded = LoadedByBaseName(file);
  }
  void* handle = loaded.empty() ? nullptr : Open(loaded, RTLD_NOLOAD);
  if (handle) {
    dlclose(handle);  // RTLD_NOLOAD still counted one reference
  } else {
    SetLastError(ERROR_MOD_NOT_FOUND);
  }
  return static_cast<HMODULE>(handle);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;  // code page 932
  std::string host;  // UTF-8
  if (const char* system = SystemModuleName(module)) {
    char folder[MAX_PATH];
    const UINT n = GetSystemDirectoryA(folder, sizeof folder);
    if (n > 0 && n < sizeof folder) path = win32path::Join(std::string(folder, n), system);
  } else if (!module) {
    char p[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", p, sizeof p - 1);
    if (n > 0) host.assign(p, static_cast<size_t>(n));
  } else {
    struct link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) host = map->l_name;
  }
  if (!host.empty()) path = Utf8ToAnsi(host);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  size_t n = path.size() < size ? path.size() : size - 1;
  memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  if (n < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return static_cast<DWORD>(n);
}
