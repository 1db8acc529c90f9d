// The deep copy of an item tree.
#include <memory>
#include <vector>

#include "display/display.h"
#include "items/info_item.h"
#include "items/text_cut.h"

namespace {

constexpr size_t kMaxCopiedText = 1023;

// The item that a copy of `item` starts from: nameless, valueless single-child wrappers
// are passed by.
const CInfoItem* PastWrappers(const CInfoItem* item) {
  while (item->child_count() == 1 && item->name().empty() && item->value().empty())
    item = item->first_child();
  return item;
}

CInfoItem* CopyNode(const CInfoItem& from) {
  ItemPtr node(new CInfoItem());
  node->SetName(CutBeforeCharacter(from.name(), kMaxCopiedText));
  node->SetValue(CutBeforeCharacter(from.value(), kMaxCopiedText));
  node->set_attributes(from.attributes());
  return node.release();
}

}  // namespace

CInfoItem* CopyItemTree(const CInfoItem* item) {
  if (!item) return nullptr;
  const CInfoItem* source = PastWrappers(item);
  ItemPtr root(CopyNode(*source));
  // Each frame: a source item, its copy, and the next child of the source to copy.
  struct Frame {
    const CInfoItem* source;
    CInfoItem* copy;
    CInfoItem::ChildList::const_iterator next;
  };
  std::vector<Frame> stack;
  stack.push_back({source, root.get(), source->children().begin()});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.source->children().end()) {
      stack.pop_back();
      continue;
    }
    const CInfoItem* child = PastWrappers(*top.next++);
    ItemPtr copy(CopyNode(*child));
    top.copy->AppendChild(copy.get());
    CInfoItem* appended = copy.release();
    stack.push_back({child, appended, child->children().begin()});
  }
  return root.release();
}

CInfoItem* CInfoItem::CopyItemTree() const { return ::CopyItemTree(this); }
