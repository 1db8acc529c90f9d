#include "frame/log_bridge.h"

#include <string>

#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

extern "C" {
typedef void(TAV_CDECL* TextLogExport)(const char* text);
typedef void(TAV_CDECL* ValueLogExport)(uint32_t value);
}

// The folder of a code-page path with its closing separator, "" when it names none.
std::string FolderOf(const std::string& path) { return std::string(win32path::FolderOf(path)); }

// Host modules come only from the folder of the host program and the system folder,
// never from the current directory or PATH, where a planted file would run in the host.
HMODULE LoadHostModule(const char* file) {
  HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A system without the search flags: the same two folders by full path.
  char path[MAX_PATH + 1] = {0};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    std::string candidate = FolderOf(path) + file;
    module = LoadLibraryExA(candidate.c_str(), nullptr, 0);
    if (module) return module;
  }
  n = GetSystemDirectoryA(path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    std::string candidate = std::string(path) + "\\" + file;
    module = LoadLibraryExA(candidate.c_str(), nullptr, 0);
  }
  return module;
}

template <typename Fn>
Fn FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int LogDebug(const char* text) {
  HMODULE core = LoadHostModule("PLOVCORE.DLL");
  if (core) {
    if (TextLogExport log = FindExport<TextLogExport>(core, "PLOVOutputLogDebug")) log(text);
    return FreeLibrary(core);
  }
  HMODULE check = LoadHostModule("TXRCHECK.EXE");
  if (!check) return 0;
  if (TextLogExport log = FindExport<TextLogExport>(check, "OutputLogDebug")) log(text);
  return FreeLibrary(check);
}

int LogMessage(uint32_t value) {
  HMODULE check = LoadHostModule("TXRCHECK.EXE");
  if (!check) return 0;
  if (ValueLogExport log = FindExport<ValueLogExport>(check, "MessageLog")) log(value);
  return FreeLibrary(check);
}
