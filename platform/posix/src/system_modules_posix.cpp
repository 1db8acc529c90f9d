/*
 * Serves module and function lookups from constant tables instead of loaded files.
 * FindSystemModule turns a name into a handle, which is the address of a table entry, and the
 * other calls turn that handle back into its entry through ModuleOf. Nothing is allocated or
 * counted, so a handle stays good for the whole run.
 */
#include <cstring>
#include <string>

#include "system_modules.h"
#include "tav/platform.h"
#include "tav/win32_path.h"

namespace {

struct Function {
  const char* name;
  FARPROC address;
};

template <typename F>
FARPROC Address(F* function) {
  FARPROC proc;
  static_assert(sizeof proc == sizeof function, "function pointers differ in size");
  // The bytes are copied because the function types differ; a caller must cast the result back to
  // the function's true type before calling it.
  memcpy(&proc, &function, sizeof proc);
  return proc;
}

// Name and address come from the same token, so an entry cannot pair a name with another function.
#define TAV_FUNCTION(f) \
  { #f, Address(&f) }

// The kernel functions the layer implements, by name.
const Function kKernel32[] = {
    TAV_FUNCTION(CloseHandle),
    TAV_FUNCTION(CreateFileA),
    TAV_FUNCTION(FreeLibrary),
    TAV_FUNCTION(GetCurrentProcess),
    TAV_FUNCTION(GetCurrentThreadId),
    TAV_FUNCTION(GetDiskFreeSpaceA),
    TAV_FUNCTION(GetDiskFreeSpaceExA),
    TAV_FUNCTION(GetDriveTypeA),
    TAV_FUNCTION(GetEnvironmentVariableA),
    TAV_FUNCTION(GetFileAttributesA),
    TAV_FUNCTION(GetFileSize),
    TAV_FUNCTION(GetLastError),
    TAV_FUNCTION(GetLogicalDrives),
    TAV_FUNCTION(GetModuleFileNameA),
    TAV_FUNCTION(GetModuleHandleA),
    TAV_FUNCTION(GetProcAddress),
    TAV_FUNCTION(GetSystemDirectoryA),
    TAV_FUNCTION(GetVersionExA),
    TAV_FUNCTION(GetVolumeInformationA),
    TAV_FUNCTION(GetWindowsDirectoryA),
    TAV_FUNCTION(LoadLibraryA),
    TAV_FUNCTION(LoadLibraryExA),
    TAV_FUNCTION(ReadFile),
    TAV_FUNCTION(SetEnvironmentVariableA),
    TAV_FUNCTION(SetFilePointer),
    TAV_FUNCTION(SetLastError),
};

struct Module {
  const char* name;
  const Function* functions;
  size_t count;
};

const Module kModules[] = {
    {"KERNEL32.DLL", kKernel32, sizeof kKernel32 / sizeof kKernel32[0]},
};

// The handle of a provided module: the address of its entry, which no loaded object has.
HMODULE HandleOf(const Module& m) {
  return reinterpret_cast<HMODULE>(const_cast<Module*>(&m));
}

// Compares addresses without reading through the handle, so a null or foreign handle simply yields
// null.
const Module* ModuleOf(HMODULE handle) {
  for (const Module& m : kModules)
    if (HandleOf(m) == handle) return &m;
  return nullptr;
}

}  // namespace

HMODULE FindSystemModule(const char* name) {
  if (!name || !*name) return nullptr;
  std::string base(win32path::LastComponent(name));  // code page 932
  // A final dot means "no extension" and is dropped without adding one: "kernel32" becomes
  // "kernel32.DLL" and is found, while "kernel32." becomes "kernel32" and is not.
  if (!base.empty() && base.back() == '.') {
    base.pop_back();
  } else if (base.find('.') == std::string::npos) {
    base += ".DLL";
  }
  for (const Module& m : kModules)
    if (win32path::SameName(m.name, base)) return HandleOf(m);
  return nullptr;
}

bool IsSystemModule(HMODULE module) { return ModuleOf(module) != nullptr; }

FARPROC SystemModuleFunction(HMODULE module, const char* name) {
  const Module* m = ModuleOf(module);
  if (!m || !name) return nullptr;
  // Function names, unlike module names, must match in letter case too.
  for (size_t i = 0; i < m->count; ++i)
    if (strcmp(m->functions[i].name, name) == 0) return m->functions[i].address;
  return nullptr;
}

const char* SystemModuleName(HMODULE module) {
  const Module* m = ModuleOf(module);
  return m ? m->name : nullptr;
}
