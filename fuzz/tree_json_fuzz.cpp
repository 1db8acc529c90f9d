// Fuzzes what tavilon-info adds to a tree: the JSON writer in both styles, the keys, the
// missing texts and the standard forms of values, --section, --value, --sanitize and
// --lang en, over trees whose names and values come from the input.
//
// Input: records separated by NUL bytes, each "DEPTH NAME \x01 VALUE": DEPTH (one byte,
// taken modulo 8) places the item under the last item of the level above, NAME and VALUE
// are code page 932 bytes (a name may be a label's text: the seeds hold them).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/info/item_keys.h"
#include "host/info/json.h"
#include "host/info/tree_select.h"
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "resources/item_key_row.h"

namespace {

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void CheckDocument(const std::string& text, bool pretty) {
  // Every byte the item conversion answers is UTF-8, so the document must parse.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc["schema"] != "tavilon-info/tree/1") abort();
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!pretty && lines != 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ItemPtr root(new CInfoItem());
  std::vector<CInfoItem*> last{root.get()};
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\0', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view record = input.substr(at, end - at);
    at = end + 1;
    if (record.empty()) continue;
    const size_t depth = 1 + static_cast<unsigned char>(record[0]) % 8;
    const std::string_view rest = record.substr(1);
    const size_t split = rest.find('\x01');
    const std::string_view name = rest.substr(0, split);
    const std::string_view value =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    CInfoItem* parent = last[std::min(depth, last.size()) - 1];
    CInfoItem* item = parent->AddChild(name, value);
    last.resize(std::min(depth, last.size()));
    last.push_back(item);

    // The standard forms are ASCII, and a date or UUID has its fixed length.
    const ItemKeyRow* row = FindItemKey(name);
    const NormalizedValue normalized = NormalizeValue(row ? row->key : "", value);
    if (normalized.kind == NormalizedValue::kText && !IsAscii(normalized.text)) abort();
    for (const char* key : {"uuid", "date", "size", "last_write"}) {
      const NormalizedValue n = NormalizeValue(key, value);
      if (n.kind == NormalizedValue::kText &&
          (!IsAscii(n.text) || (n.text.size() != 36 && n.text.size() != 10 &&
                                n.text.size() != 19 && n.text.size() != 25)))
        abort();
    }
  }
  for (bool pretty : {true, false})
    CheckDocument(TreeToJson(*root, ItemTextToUtf8, "tree", JsonStyle{pretty}), pretty);

  const std::vector<std::string> keys = ItemKeys();
  ItemPtr part(SelectSections(*root, {keys[size % keys.size()], "uuid"}));
  CheckDocument(TreeToJson(*part, ItemTextToUtf8, "tree", JsonStyle{}), true);
  FindByPath(*root, SplitValuePath(keys[size % keys.size()] + ".serial_number"));
  SanitizeTree(*root);
  UseEnglishNames(*root);
  CheckDocument(TreeToJson(*root, ItemTextToUtf8, "tree", JsonStyle{false}), false);
  return 0;
}
