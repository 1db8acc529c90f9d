/*
 * Copies an item tree and orders the children at every level. Both walks keep a list of pending
 * items instead of recursing, so a deep tree does not use up the call stack. The sort names
 * offered here are the ones OrderTree compares against.
 */
#include "host/info/tree_order.h"

#include <utility>

#include "items/info_item.h"

// A key added here also needs a branch in OrderTree: an unknown key sorts nothing and gives no
// error.
const std::vector<std::string>& TreeSortKeys() {
  static const std::vector<std::string> keys = {"name", "name-desc", "name-nocase",
                                                "name-desc-nocase", "key"};
  return keys;
}

CInfoItem* CopyWholeTree(const CInfoItem& root) {
  CInfoItem* copy = new CInfoItem();
  std::vector<std::pair<const CInfoItem*, CInfoItem*>> pending{{&root, copy}};
  while (!pending.empty()) {
    // Copied out of the vector, because pop_back and emplace_back below would leave references
    // dangling.
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->SetNameValue(from->name(), from->value());
    to->set_attributes(from->attributes());
    for (const CInfoItem* child : from->children()) {
      CInfoItem* made = new CInfoItem();
      // Children are attached in source order before being filled, so taking pending items from
      // the end does not disturb sibling order.
      to->AppendChild(made);
      pending.emplace_back(child, made);
    }
  }
  return copy;
}

void OrderTree(CInfoItem& root, const std::string& sort, bool reverse) {
  std::vector<CInfoItem*> pending{&root};
  while (!pending.empty()) {
    CInfoItem* item = pending.back();
    pending.pop_back();
    if (sort == "name") item->SortByName(1);
    else if (sort == "name-desc") item->SortByNameDescending(1);
    else if (sort == "name-nocase") item->SortByName(0);
    else if (sort == "name-desc-nocase") item->SortByNameDescending(0);
    else if (sort == "key") item->SortByAttribute();
    if (reverse) item->ReverseChildren();
    for (CInfoItem* child : item->children()) pending.push_back(child);
  }
}
