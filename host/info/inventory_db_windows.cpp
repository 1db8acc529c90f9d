// The Windows build writes no database: inventory --db is a Linux feature.
#include "host/info/inventory_db.h"

bool InventoryDatabasesSupported() { return false; }

std::unique_ptr<InventoryStore> OpenInventoryStore(const std::string&,
                                                   const std::vector<InventoryColumn>&,
                                                   std::string* error) {
  *error = "--db is not available in the Windows build";
  return nullptr;
}
