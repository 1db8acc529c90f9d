// tavilon-host: loads the plug-in the way a host product does, starts it, prints its
// version and stops it.
#include <cstdio>
#include <string>

#include "host/module_loader.h"

int main() {
  TavilonModule module;
  std::string error;
  if (!module.Load(&error)) {
    fprintf(stderr, "tavilon-host: %s\n", error.c_str());
    return 1;
  }
  module.StartDLL();
  printf("TAVILON %s\n", module.GetExtDLLVersion());
  module.StopDLL();
  return 0;
}
