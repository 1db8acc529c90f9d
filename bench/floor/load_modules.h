// The module loads of a run of tavilon-info's tree: the log module and then the plug-in by
// full path, with the plug-in's five exports looked up, as the tool does; nothing is called.
#pragma once
#include <cstdio>
#include <string>

#include "host/lib/module_loader.h"
#include "tav/platform.h"

inline bool LoadTheModules() {
  HMODULE logModule = LoadLibraryExA(TAV_FLOOR_LOG_MODULE, nullptr, 0);
  TavilonModule module;
  std::string error = "cannot load " TAV_FLOOR_LOG_MODULE;
  const bool loaded = logModule && module.Load(&error, TAV_FLOOR_PLUGIN);
  if (!loaded) fprintf(stderr, "cannot load the modules: %s\n", error.c_str());
  module.Unload();
  if (logModule) FreeLibrary(logModule);
  return loaded;
}
