/*
 * Finds, picks out and rewrites items of a tree by their keys, which KeyOf looks up from the
 * item's name. Searching and selecting go through WalkBelow, which keeps the chain of parents and
 * visits in tree order. The rewriting functions use the simpler VisitAll and change the tree in
 * place, so they are meant for a copy. Since keys come from names, changing a name can change what
 * later lookups find.
 */
#include "host/info/tree_select.h"

#include <algorithm>

#include "host/info/item_keys.h"
#include "host/info/tree_order.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "resources/item_key_row.h"

namespace {

const char* KeyOf(const CInfoItem& item) {
  const ItemKeyRow* row = FindItemKey(item.name());
  return row ? row->key : nullptr;
}

bool HasKey(const CInfoItem& item, const std::string& key) {
  const char* own = KeyOf(item);
  return own && key == own;
}

struct Frame {
  const CInfoItem* item;
  CInfoItem::ChildList::const_iterator next;
};

enum class Walk { kDescend, kSkip, kStop };

// Calls visit(item, parents) on every item below root in tree order, without recursion:
// parents are the frames of the item's parents, root first. kSkip leaves out what is
// under the item, kStop ends the walk, which then answers the item (null when it ran to
// its end).
template <typename Visit>
const CInfoItem* WalkBelow(const CInfoItem& root, Visit visit) {
  std::vector<Frame> stack{Frame{&root, root.children().begin()}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.item->children().end()) {
      stack.pop_back();
      continue;
    }
    const CInfoItem* item = *top.next;
    // The frame is advanced before the visit and the push, because push_back may move the stack's
    // storage and leave top dangling.
    ++top.next;
    const Walk next = visit(*item, stack);
    if (next == Walk::kStop) return item;
    if (next == Walk::kDescend) stack.push_back(Frame{item, item->children().begin()});
  }
  return nullptr;
}

}  // namespace

CInfoItem* SelectSections(const CInfoItem& root, const std::vector<std::string>& keys) {
  auto chosen = [&keys](const CInfoItem& item) {
    const char* own = KeyOf(item);
    return own && std::find(keys.begin(), keys.end(), own) != keys.end();
  };
  // A chosen root stands for everything under it, so the whole tree is copied.
  if (chosen(root)) return CopyWholeTree(root);
  // Otherwise the result is a bare copy of the root with the chosen items directly under it; the
  // parents in between are left out. It has no children when nothing matches, and the caller owns
  // it.
  CInfoItem* selected = new CInfoItem();
  selected->SetNameValue(root.name(), root.value());
  selected->set_attributes(root.attributes());
  WalkBelow(root, [&](const CInfoItem& item, const std::vector<Frame>&) {
    if (!chosen(item)) return Walk::kDescend;
    selected->AppendChild(CopyWholeTree(item));
    // What is under a chosen item was copied with it; descending would add a nested match a second
    // time.
    return Walk::kSkip;
  });
  return selected;
}

std::vector<std::string> SplitValuePath(const std::string& path) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    // "a.b" gives a and b, "a." gives a and an empty key, and an empty path gives one empty key,
    // so the list holds at least one entry.
    keys.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return keys;
    start = dot + 1;
  }
}

namespace {

// Calls visit on every item of the tree, parents before children, without recursion.
template <typename Visit>
void VisitAll(CInfoItem& root, Visit visit) {
  std::vector<CInfoItem*> pending{&root};
  while (!pending.empty()) {
    CInfoItem* item = pending.back();
    pending.pop_back();
    visit(*item);
    // Siblings are visited last to first, which does no harm as the visitors treat each item by
    // itself.
    for (CInfoItem* child : item->children()) pending.push_back(child);
  }
}

}  // namespace

const char kSanitizedMark[] = "[REMOVED]";

void SanitizeTree(CInfoItem& root) {
  static const char* const kPrivate[] = {"serial_number", "uuid",         "asset_number",
                                         "asset_tag",     "user_name",    "phone_number",
                                         "location"};
  VisitAll(root, [](CInfoItem& item) {
    const char* key = KeyOf(item);
    // Items without a known key stay as they are, and so do markers for missing values, which
    // still show that there was nothing to remove.
    if (!key || ClassifyMissing(item.value()) != MissingValue::kNone) return;
    for (const char* own : kPrivate)
      if (std::string(own) == key) item.SetValue(kSanitizedMark);
  });
}

void UseEnglishNames(CInfoItem& root) {
  // Both labels must have a row in the key table, as the rows are dereferenced below. They are
  // looked up once and kept for later calls.
  static const ItemKeyRow* const kNotObtained = FindItemKey(LabelText(kLabelNotObtained));
  static const ItemKeyRow* const kNotSet = FindItemKey(LabelText(kLabelNotSet));
  VisitAll(root, [](CInfoItem& item) {
    const ItemKeyRow* row = FindItemKey(item.name());
    if (row && row->label != 0) item.SetName(row->english);
    const MissingValue missing = ClassifyMissing(item.value());
    if (missing != MissingValue::kNone)
      item.SetValue((missing == MissingValue::kNotSet ? kNotSet : kNotObtained)->english);
  });
}

const CInfoItem* FindByPath(const CInfoItem& root, const std::vector<std::string>& path) {
  if (path.empty()) return nullptr;
  // The nearest parent is the last frame.
  auto matches = [&](const CInfoItem& item, const std::vector<Frame>& parents) {
    if (!HasKey(item, path.back())) return false;
    // The path is matched from its end upwards and need not start at the root. For
    // motherboard_information.serial_number with two parents, the item is tested against path[1],
    // then parents[1], the nearest, against path[0].
    if (path.size() - 1 > parents.size()) return false;
    for (size_t i = 1; i < path.size(); ++i)
      if (!HasKey(*parents[parents.size() - i].item, path[path.size() - 1 - i])) return false;
    return true;
  };
  const std::vector<Frame> none;
  // WalkBelow does not visit the root itself, so it is tested first. It has no parents, so only a
  // path of one key can match it.
  if (matches(root, none)) return &root;
  return WalkBelow(root, [&](const CInfoItem& item, const std::vector<Frame>& parents) {
    return matches(item, parents) ? Walk::kStop : Walk::kDescend;
  });
}
