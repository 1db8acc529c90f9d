// tavilon-info inventory: the capture folders of a fleet, each replayed as --machine DIR
// replays it, and what is written of them (CSV rows, one JSON document, a page, a
// database).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The capture folders under each source, in the order given and, below a source, by name.
// A source that is a capture folder (it holds one of the capture's files) is taken as it
// is; any other folder is searched, at any depth, without recursion and never entering a
// folder twice (links that lead back are passed over). problems gets a line for each
// source that cannot be read or holds no capture folder.
std::vector<std::string> FindCaptures(const std::vector<std::string>& sources,
                                      std::vector<std::string>* problems);

// A column of the CSV and of machine_summary: a key path of the tree
// ("bios_information.version", as --value takes it) or "source" / "os".
struct InventoryColumn {
  std::string path;
  std::vector<std::string> keys;  // the path's keys; empty for source and os
};
// The columns --columns names (comma-separated); false with error naming a key that is
// none of the table's.
bool ParseColumns(const std::string& list, std::vector<InventoryColumn>* columns,
                  std::string* error);
// The default columns.
std::vector<InventoryColumn> DefaultColumns();
// The names the database's view gives the columns: the path with '.' as '_'.
inline std::string ColumnSqlName(const InventoryColumn& column) {
  std::string name = column.path;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

// What one capture gave.
struct Machine {
  std::string source;      // the capture folder, as found
  std::string tree;        // the tree's JSON document (tavilon-info/tree/1), compact
  std::string osIdentity;  // the system os.reg names ("" : none)
  std::string contentHash;  // of the capture's files, 16 hexadecimal digits
};

// One CSV record (RFC 4180: fields with a comma, quote, CR or LF are quoted, quotes
// doubled), ended by CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

// The capture's content: FNV-1a (64 bits) over each capture file present, its name, size
// and bytes; "" when a file present cannot be read.
std::string CaptureContentHash(const std::string& folder);

// The items of a tree in document order, for the columns and the databases: each with its
// parent's index (-1 for the root) and its position among its parent's children.
struct FlatItem {
  int64_t parent;
  int64_t position;
  const nlohmann::json* item;
  std::string key;  // "" : none
};
std::vector<FlatItem> FlattenTree(const nlohmann::json& tree);
// A member of an item as text ("" when absent or null); numbers in decimal.
inline std::string ItemText(const nlohmann::json& item, const char* member) {
  auto it = item.find(member);
  if (it == item.end() || it->is_null()) return std::string();
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return it->dump();
}

// The column's text for the machine: source, os, or the standard form (where there is
// one) or value of every item of the key path, in tree order, joined by "; " (a missing
// value as nothing). items: FlattenTree of the machine's tree.
std::string ColumnText(const InventoryColumn& column, const Machine& machine,
                       const std::vector<FlatItem>& items);
