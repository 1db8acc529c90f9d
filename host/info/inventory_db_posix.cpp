// inventory --db on Linux: the database module (libtavilon-db.so, beside this program) is
// loaded when a database is opened, and only then.
#include <dlfcn.h>

#include "host/info/inventory_db.h"
#include "host/info/platform.h"
#include "host/info/sources.h"

namespace {

const char kModule[] = "libtavilon-db.so";

}  // namespace

bool InventoryDatabasesSupported() { return true; }

std::unique_ptr<InventoryStore> OpenInventoryStore(const std::string& target,
                                                   const std::vector<InventoryColumn>& columns,
                                                   std::string* error) {
  const std::string self = SelfPath();
  const size_t slash = self.rfind('/');
  const std::string path =
      slash == std::string::npos ? kModule : JoinInfoPath(self.substr(0, slash), kModule);
  // Kept loaded until the program ends: the store's code lives in it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    *error = path + ": the database module cannot be loaded (" + (why ? why : "") + ")";
    return nullptr;
  }
  auto open = reinterpret_cast<OpenInventoryStoreEntry>(dlsym(module, TAVILON_OPEN_INVENTORY_STORE));
  if (!open) {
    *error = path + ": not tavilon-info's database module";
    return nullptr;
  }
  return std::unique_ptr<InventoryStore>(open(target.c_str(), &columns, error));
}
