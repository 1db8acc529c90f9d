/*
 * Builds paths from the running program's folder, loads modules from them and binds the plug-in's
 * exports to function pointers. Load drops what was loaded before, opens the file and then looks
 * up each export. A single missing export unloads the module again, so after Load the pointers are
 * either all set or all null.
 */
#include "host/lib/module_loader.h"

#include "host/lib/module_name.h"
#include "host/lib/path_text.h"

namespace {

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn* out, std::string* error) {
  *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (*out) return true;
  // Written only while error is empty, so a later missing export does not replace the name of an
  // earlier one.
  if (error && error->empty()) *error = std::string("the plug-in has no export ") + name;
  return false;
}

std::string ProgramFolder() {
  char path[MAX_PATH + 1] = {0};
  // A result of MAX_PATH means the path was cut short, so the folder counts as unknown.
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The program's own path, in the ANSI code page on Windows: walked by characters.
  return n > 0 && n < MAX_PATH ? FolderOfPath(path) : std::string();
}

}  // namespace

std::string ProgramFolderFile(const std::string& file) {
  const std::string folder = ProgramFolder();
  return folder.empty() ? std::string() : folder + file;
}

HMODULE LoadHostModule(const char* file) {
  // By full path, so that neither the current folder nor a search path is ever looked at.
  const std::string beside = ProgramFolderFile(file);
  HMODULE module = beside.empty() ? nullptr : LoadLibraryExA(beside.c_str(), nullptr, 0);
  if (module) return module;
  char system[MAX_PATH + 1] = {0};
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  // A value of MAX_PATH or more is the size needed, not a path written to the buffer.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::string path = system;
  if (!EndsInPathSeparator(path)) path += PathHoldsCharacter(path, '\\') ? "\\" : "/";
  return LoadLibraryExA((path + file).c_str(), nullptr, 0);
}

bool TavilonModule::Load(std::string* error, const char* file) {
  Unload();
  // The plug-in comes from the program's own folder only, by its full path.
  const std::string path = file ? std::string(file) : ProgramFolderFile(TAVILON_MODULE_FILE);
  const std::string shown = file ? std::string(file) : std::string(TAVILON_MODULE_FILE);
  handle = path.empty() ? nullptr : LoadLibraryExA(path.c_str(), nullptr, 0);
  if (!handle) {
    if (error) *error = std::string("cannot load ") + (path.empty() ? shown : path) + " (error " +
                        std::to_string(GetLastError()) + ")";
    return false;
  }
  bool ok = Bind(handle, "StartDLL", &StartDLL, error);
  // Bind stands before ok, so each lookup runs even after an earlier one failed.
  ok = Bind(handle, "StopDLL", &StopDLL, error) && ok;
  ok = Bind(handle, "GetExtDLLVersion", &GetExtDLLVersion, error) && ok;
  ok = Bind(handle, "SetCTEntryPoint", &SetCTEntryPoint, error) && ok;
  ok = Bind(handle, "GetComputerInfo", &GetComputerInfo, error) && ok;
  if (!ok) Unload();
  return ok;
}

void TavilonModule::Unload() {
  if (handle) FreeLibrary(handle);
  handle = nullptr;
  // The pointers lead into the module and would dangle once it is freed. With all of them null, a
  // second Unload does nothing.
  StartDLL = nullptr;
  StopDLL = nullptr;
  GetExtDLLVersion = nullptr;
  SetCTEntryPoint = nullptr;
  GetComputerInfo = nullptr;
}
