// The module loads of a run of tavilon-info's tree and nothing else: the log module and
// then the plug-in by full path, with the plug-in's five exports looked up, as the tool
// does; no command-line parser (the arguments are ignored), no table, no export called.
// bench/compare_dmidecode.sh times it beside startup_floor, which parses with CLI11 first.
#include <cstdio>
#include <string>

#include "host/lib/module_loader.h"
#include "tav/platform.h"

int main() {
  HMODULE logModule = LoadLibraryExA(TAV_FLOOR_LOG_MODULE, nullptr, 0);
  TavilonModule module;
  std::string error;
  const bool loaded = logModule && module.Load(&error, TAV_FLOOR_PLUGIN);
  if (!loaded) fprintf(stderr, "module_loads: cannot load the modules: %s\n", error.c_str());
  module.Unload();
  if (logModule) FreeLibrary(logModule);
  return loaded ? 0 : 1;
}
