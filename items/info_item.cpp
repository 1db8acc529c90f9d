#include "items/info_item.h"

#include <utility>

#include "items/archive.h"
#include "tav/platform.h"

// The layout a host reads in place. offsetof on a class with virtual operations is what
// the check needs here; GCC and clang both lay such a class out as the hosts' compiler does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct ObjectLayout {
  static constexpr size_t P = sizeof(void*);
  static_assert(sizeof(CObject) == P, "the root object is its table pointer");
  static_assert(sizeof(CCountedText) == P, "a counted text is one pointer");
  static_assert(sizeof(CCountedTextHeader) == 3 * P, "three header words");
  static_assert(offsetof(CCountedTextHeader, refs) == 0, "");
  static_assert(offsetof(CCountedTextHeader, length) == P, "");
  static_assert(offsetof(CCountedTextHeader, allocated) == 2 * P, "");
  static_assert(sizeof(CPointerListNode) == 3 * P, "");
  static_assert(offsetof(CPointerListNode, next) == 0, "");
  static_assert(offsetof(CPointerListNode, prev) == P, "");
  static_assert(offsetof(CPointerListNode, data) == 2 * P, "");
  static_assert(offsetof(CPointerList, head_) == P, "after the table pointer");
  static_assert(offsetof(CPointerList, tail_) == 2 * P, "");
  static_assert(offsetof(CPointerList, count_) == 3 * P, "");
  static_assert(offsetof(CPointerList, free_) == 4 * P, "");
  static_assert(offsetof(CPointerList, blocks_) == 5 * P, "");
  static_assert(offsetof(CPointerList, blockSize_) == 6 * P, "");
  static_assert(sizeof(CPointerList) == 7 * P, "");
};
struct ItemLayout {
  static constexpr size_t P = sizeof(void*);
  static_assert(offsetof(CInfoItem, name_) == P, "after the table pointer");
  static_assert(offsetof(CInfoItem, value_) == 2 * P, "");
  static_assert(offsetof(CInfoItem, attributes_) == 3 * P, "");
  static_assert(offsetof(CInfoItem, children_) == 4 * P, "");
  // 44 bytes on 32-bit Windows: the item of the hosts' class library.
  static_assert(sizeof(CInfoItem) == 11 * P, "");
};
#pragma GCC diagnostic pop

CInfoItem::~CInfoItem() { Clear(); }

void* CInfoItem::Destroy(unsigned flags) { return DestroyObject(this, flags); }

CInfoItem* CInfoItem::RemoveFirstChild() {
  if (!children_.head()) return nullptr;
  return static_cast<CInfoItem*>(children_.RemoveAt(children_.head()));
}

CChildIterator CInfoItem::RemoveChildAt(CChildIterator at, CInfoItem** removed) {
  CPointerListNode* next = at.node()->next;
  *removed = static_cast<CInfoItem*>(children_.RemoveAt(at.node()));
  return CChildIterator(next, &children_);
}

std::vector<CInfoItem*> CInfoItem::DetachChildren() {
  std::vector<CInfoItem*> out;
  out.reserve(child_count());
  while (CInfoItem* child = RemoveFirstChild()) out.push_back(child);
  return out;
}

namespace {

// The debugger output takes NUL-terminated texts; a counted text is terminated too.
const char* Terminated(std::string_view text) { return text.empty() ? "" : text.data(); }

}  // namespace

// Clearing P: for each child K, in order, "P.name  P.value>" before K's own trace and
// "<P.name\n" after it, K being destroyed in between (through its slot 1, flag 1). The
// stack holds the items whose clearing is under way; the top is the one whose next child
// is taken.
void CInfoItem::Clear() {
  if (!children_.head()) {  // a leaf: nothing to trace, no stack to make
    name_.Clear();
    value_.Clear();
    return;
  }
  std::vector<CInfoItem*> stack;
  stack.push_back(this);
  while (!stack.empty()) {
    CInfoItem* p = stack.back();
    if (CInfoItem* k = p->RemoveFirstChild()) {
      OutputDebugStringA(Terminated(p->name()));
      OutputDebugStringA("  ");
      OutputDebugStringA(Terminated(p->value()));
      OutputDebugStringA(">");
      stack.push_back(k);
      continue;
    }
    p->name_.Clear();
    p->value_.Clear();
    stack.pop_back();
    if (stack.empty()) break;
    CInfoItem* parent = stack.back();
    p->Destroy(1);  // no children left, so its destructor writes nothing
    OutputDebugStringA("<");
    OutputDebugStringA(Terminated(parent->name()));
    OutputDebugStringA("\n");
  }
}

namespace {

// One record without the children; a file error ends the record where it happened.
bool StoreRecord(CArchive& ar, const CInfoItem& item) {
  try {
    const std::string_view name = item.name();
    const std::string_view value = item.value();
    ar.WriteCount(name.size());
    ar.Write(name.data(), name.size());
    ar.WriteCount(value.size());
    ar.Write(value.data(), value.size());
    ar.WriteDword(item.attributes());
    ar.WriteDword(static_cast<uint32_t>(static_cast<int32_t>(item.child_count())));
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

}  // namespace

// Depth first, each item before its descendants. An item whose record failed stores none
// of its children, and its parent goes on with the next child.
void CInfoItem::Store(CArchive& ar) {
  if (!ar.IsStoring()) return;
  if (!StoreRecord(ar, *this)) return;
  using Frame = std::pair<const CInfoItem*, CChildIterator>;
  std::vector<Frame> stack;
  stack.emplace_back(this, children().begin());
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.second == top.first->children().end()) {
      stack.pop_back();
      continue;
    }
    const CInfoItem* child = *top.second++;
    if (StoreRecord(ar, *child)) stack.emplace_back(child, child->children().begin());
  }
}

int CInfoItem::Contains(const CInfoItem& item) const {
  for (const CInfoItem* c : children()) {
    if (c->name() == item.name() && c->value() == item.value() &&
        c->child_count() == item.child_count())
      return 1;
  }
  return 0;
}

int CInfoItem::Contains(ItemPtr copy) const {
  int found = copy ? Contains(*copy) : 0;
  copy.reset();
  return found;
}

CInfoItem* CInfoItem::FindChild(std::string_view name) const {
  for (CInfoItem* c : children())
    if (c->name() == name) return c;
  return nullptr;
}
