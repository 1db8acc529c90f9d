#include "host/lib/module_loader.h"

#include "host/lib/module_name.h"

namespace {

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn* out, std::string* error) {
  *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (*out) return true;
  if (error && error->empty()) *error = std::string("the plug-in has no export ") + name;
  return false;
}

}  // namespace

bool TavilonModule::Load(std::string* error, const char* file) {
  Unload();
  if (!file) file = TAVILON_MODULE_FILE;
  handle = LoadLibraryA(file);
  if (!handle) {
    if (error) *error = std::string("cannot load ") + file + " (error " +
                        std::to_string(GetLastError()) + ")";
    return false;
  }
  bool ok = Bind(handle, "StartDLL", &StartDLL, error);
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
  StartDLL = nullptr;
  StopDLL = nullptr;
  GetExtDLLVersion = nullptr;
  SetCTEntryPoint = nullptr;
  GetComputerInfo = nullptr;
}
