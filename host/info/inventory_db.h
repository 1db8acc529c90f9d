// The databases tavilon-info inventory --db writes: SQLite (a file) and PostgreSQL (a
// postgresql:// address), the same schema in both. On Linux the database module
// (host/infodb/) writes them, loaded by inventory_db_posix.cpp; the Windows build has none
// (inventory_db_windows.cpp).
//
//   meta(name, value)               "schema" -> the schema's version
//   machines(id, source, content_hash, imported, os_identity)
//   items(machine, id, parent, position, key, label, name, value, missing, normalized)
//   view machine_summary            a row per machine, the inventory's columns
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/info/inventory.h"

// The version of the schema this program writes; a database of a later one is refused.
constexpr int kInventorySchemaVersion = 1;

class InventoryStore {
 public:
  virtual ~InventoryStore() = default;
  // Starts the import's one transaction.
  virtual bool Begin(std::string* error) = 0;
  // Stores the machine (its tree's items) in place of what the source held, unless the
  // source is there with the same content hash: then *changed is false and nothing is
  // written. importTime: ISO 8601 UTC.
  virtual bool Put(const Machine& machine, const std::vector<FlatItem>& items,
                   const std::string& importTime, bool* changed, std::string* error) = 0;
  // Ends the transaction: committed, or with ok false rolled back.
  virtual bool End(bool ok, std::string* error) = 0;
};

// Whether this build can write databases.
bool InventoryDatabasesSupported();
// Opens (and makes or checks the schema of) the database target names: a postgresql:// or
// postgres:// address, or a SQLite file. The view holds the columns. null with error when
// it cannot be used (a database of a newer schema among the reasons).
std::unique_ptr<InventoryStore> OpenInventoryStore(const std::string& target,
                                                   const std::vector<InventoryColumn>& columns,
                                                   std::string* error);

// The entry of the database module (libtavilon-db.so, host/infodb/) that the tool finds by
// name once it has loaded the module: OpenInventoryStore's work, a new store the caller
// owns or null with error set.
#define TAVILON_OPEN_INVENTORY_STORE "TavilonOpenInventoryStore"
using OpenInventoryStoreEntry = InventoryStore* (*)(const char* target,
                                                    const std::vector<InventoryColumn>* columns,
                                                    std::string* error);
