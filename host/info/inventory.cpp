/*
 * Finds capture folders below the given sources, turns one machine's replayed tree into column
 * texts and CSV records, and hashes a capture's files so that an unchanged capture can be
 * recognised. A tree goes through FlattenTree first; ColumnText then matches key paths against
 * that flat list by climbing parent indexes, and CsvRecord quotes the resulting texts. The flat
 * items point into the parsed JSON, so the document must outlive them. The list of capture file
 * names is shared: it decides both what counts as a capture folder and what the content hash
 * covers.
 */
#include "host/info/inventory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "host/info/item_keys.h"
#include "host/info/sources.h"
#include "host/info/tree_select.h"
#include "host/lib/host_files.h"
#include "host/lib/input_file.h"

namespace {

// The order matters to CaptureContentHash, which mixes the files in this sequence: moving an entry
// can change the hash of a capture whose files did not change.
const char* const kCaptureFiles[] = {kCaptureSmbios, kCaptureWmi, kCaptureBiosExt,
                                     kCaptureRegistry, kCaptureOsIdentity};

// One of the files is enough, so a partial capture still counts.
bool IsCaptureFolder(const std::string& folder) {
  for (const char* name : kCaptureFiles) {
    if (KindOfFile(JoinInfoPath(folder, name), true) == FileKind::kFile) return true;
  }
  return false;
}


}  // namespace

std::vector<std::string> FindCaptures(const std::vector<std::string>& sources,
                                      std::vector<std::string>* problems) {
  std::vector<std::string> found;
  // Shared by all the sources, so a folder reached from two of them is listed once, under the
  // first.
  std::set<std::string> entered;
  for (const std::string& source : sources) {
    const FileKind kind = KindOfFile(source, true);
    if (kind != FileKind::kFolder) {
      problems->push_back(source + (kind == FileKind::kMissing ? ": no such folder" : ": not a folder"));
      continue;
    }
    const size_t before = found.size();
    // Depth first, names in order: the folders still to search, the next on top.
    std::vector<std::string> pending{source};
    while (!pending.empty()) {
      const std::string folder = pending.back();
      pending.pop_back();
      // Links resolved: a folder reached twice (a link back up) is entered once.
      const std::string identity = FileIdentity(folder);
      // A folder without an identity is passed over too, since nothing could then stop a loop of
      // links.
      if (identity.empty() || !entered.insert(identity).second) continue;
      // Nothing below a capture folder is searched; a capture nested in another is not listed.
      if (IsCaptureFolder(folder)) {
        found.push_back(folder);
        continue;
      }
      std::vector<std::string> names, children;
      std::string why;
      if (!ListFolder(folder, &names, &why)) {
        problems->push_back(folder + ": the folder cannot be read (" + why + ")");
        continue;
      }
      for (const std::string& name : names) {
        const std::string child = JoinInfoPath(folder, name);
        if (KindOfFile(child, true) == FileKind::kFolder) children.push_back(child);
      }
      // Sorting through reverse iterators puts the names in descending order, so the smallest
      // lands on top of the stack: a, b, c are stored as c, b, a and a is popped first, with all
      // below it searched before b.
      std::sort(children.rbegin(), children.rend());
      pending.insert(pending.end(), children.begin(), children.end());
    }
    if (found.size() == before) problems->push_back(source + ": holds no capture folder");
  }
  return found;
}

// Goes through ParseColumns so that the default columns carry split keys just as those given by
// the user do.
std::vector<InventoryColumn> DefaultColumns() {
  std::vector<InventoryColumn> columns;
  std::string error;
  ParseColumns(
      "source,machine_information.model_name,machine_information.type_name,"
      "motherboard_information.manufacturer,"
      "motherboard_information.type_name,machine_information.version,"
      "machine_information.serial_number,machine_information.uuid,bios_information.manufacturer,"
      "bios_information.version,bios_information.date,motherboard_information.serial_number,"
      "asset_number,machine_information.asset_tag,lease_expiry,user_name,os",
      &columns, &error);
  return columns;
}

// Columns are appended as they are parsed, so on false the vector may already hold those before
// the bad one.
bool ParseColumns(const std::string& list, std::vector<InventoryColumn>* columns,
                  std::string* error) {
  const std::vector<std::string> known = ItemKeys();
  size_t start = 0;
  // With <= the empty text after a trailing comma is looked at as well: "os," gives "os", then ""
  // at start 3, the size of the list.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    InventoryColumn column;
    column.path = list.substr(start, comma - start);
    start = comma + 1;
    // These two are not in the tree; their keys stay empty and ColumnText answers them before it
    // matches any keys.
    if (column.path == "source" || column.path == "os") {
      columns->push_back(column);
      continue;
    }
    column.keys = SplitValuePath(column.path);
    for (const std::string& key : column.keys) {
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        *error = "\"" + column.path + "\" is not a key path of the tree (nor source or os)";
        return false;
      }
    }
    columns->push_back(column);
  }
  return true;
}

std::vector<FlatItem> FlattenTree(const nlohmann::json& tree) {
  // The list serves as its own queue: the loop appends children to the vector it walks, which
  // gives breadth-first order without recursion. Items are reached by index because push_back may
  // move them.
  std::vector<FlatItem> items{FlatItem{-1, 0, &tree, ItemText(tree, "key")}};
  // Parents before children, each item's children in their order.
  for (size_t i = 0; i < items.size(); ++i) {
    auto children = items[i].item->find("children");
    if (children == items[i].item->end() || !children->is_array()) continue;
    int64_t position = 0;
    for (const nlohmann::json& child : *children)
      items.push_back(FlatItem{static_cast<int64_t>(i), position++, &child, ItemText(child, "key")});
  }
  // Document order (each parent followed by what is under it) makes the rows read as the
  // tree does.
  std::vector<std::vector<size_t>> kids(items.size());
  // Starts at 1 because the root has no parent to be listed under.
  for (size_t i = 1; i < items.size(); ++i) kids[items[i].parent].push_back(i);
  std::vector<FlatItem> ordered;
  // Maps a breadth-first index to its place in the document order. A root with children A and B,
  // where A holds a1, is first root, A, B, a1 and becomes root, A, a1, B; B moves from 2 to 3.
  std::vector<int64_t> newIndex(items.size(), -1);
  std::vector<size_t> pending{0};
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    newIndex[i] = static_cast<int64_t>(ordered.size());
    FlatItem& item = items[i];
    // The parent was popped before its children were pushed, so its new index is already known
    // here.
    if (item.parent >= 0) item.parent = newIndex[item.parent];
    ordered.push_back(std::move(item));
    // Pushed last to first, so that the first child is popped next.
    pending.insert(pending.end(), kids[i].rbegin(), kids[i].rend());
  }
  return ordered;
}

std::string ColumnText(const InventoryColumn& column, const Machine& machine,
                       const std::vector<FlatItem>& items) {
  if (column.path == "source") return machine.source;
  if (column.path == "os") return machine.osIdentity;
  std::string out;
  bool first = true;
  for (const FlatItem& flat : items) {
    // The path's last key on the item, the ones before it on its parents, nearest first.
    int64_t at = static_cast<int64_t>(&flat - items.data());
    bool match = true;
    // For "bios_information.version" an item must have the key "version" and its parent
    // "bios_information". The path may begin at any depth; climbing past the root makes at -1 and
    // ends the match.
    for (size_t k = column.keys.size(); k-- > 0;) {
      if (at < 0 || items[at].key != column.keys[k]) {
        match = false;
        break;
      }
      at = items[at].parent;
    }
    if (!match) continue;
    const std::string normalized = ItemText(*flat.item, "normalized");
    // The separator depends on first, not on out being empty, so a missing first value keeps its
    // place: "" and "B" give "; B".
    out += (first ? "" : "; ") + (normalized.empty() ? ItemText(*flat.item, "value") : normalized);
    first = false;
  }
  return out;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& f = fields[i];
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      line += f;
      continue;
    }
    line += '"';
    for (char c : f) {
      // A quote inside the field is written twice: a"b becomes "a""b".
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line + "\r\n";
}

std::string CaptureContentHash(const std::string& folder) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      // The cast keeps a byte of 0x80 or more from being sign-extended, which would also flip the
      // hash's upper bits.
      hash ^= static_cast<unsigned char>(data[i]);
      hash *= 1099511628211ull;
    }
  };
  for (const char* name : kCaptureFiles) {
    const std::string path = JoinInfoPath(folder, name);
    if (KindOfFile(path, true) != FileKind::kFile) continue;
    // Read as the replay reads it: what is too large or unreadable gives no hash.
    std::string bytes, error;
    if (!ReadInputFile(path, &bytes, &error)) return std::string();
    // The terminating zero is mixed in too, so that the name ends unambiguously before the size.
    mix(name, strlen(name) + 1);
    uint64_t size = bytes.size();
    char sizeBytes[8];
    // Written lowest byte first whatever the processor's byte order: 258 gives 2, 1 and six zeros.
    // The same capture so hashes alike on different machines.
    for (int b = 0; b < 8; ++b) sizeBytes[b] = static_cast<char>((size >> (8 * b)) & 0xFF);
    mix(sizeBytes, sizeof sizeBytes);
    mix(bytes.data(), bytes.size());
  }
  // Sixteen digits, zero-padded, and the terminator.
  char text[17];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
