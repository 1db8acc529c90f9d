#include "items/info_item.h"

#include <utility>

#include "items/archive.h"
#include "tav/platform.h"

CInfoItem::~CInfoItem() { Clear(); }

CInfoItem* CInfoItem::RemoveFirstChild() {
  if (children_.empty()) return nullptr;
  CInfoItem* child = children_.front();
  children_.pop_front();
  return child;
}

CInfoItem::ChildList::iterator CInfoItem::RemoveChildAt(ChildList::iterator at,
                                                        CInfoItem** removed) {
  *removed = *at;
  return children_.erase(at);
}

// Clearing P: for each child K, in order, "P.name  P.value>" before K's own trace and
// "<P.name\n" after it, K being destroyed in between. The stack holds the items whose
// clearing is under way; the top is the one whose next child is taken.
void CInfoItem::Clear() {
  std::vector<CInfoItem*> stack;
  stack.push_back(this);
  while (!stack.empty()) {
    CInfoItem* p = stack.back();
    if (CInfoItem* k = p->RemoveFirstChild()) {
      OutputDebugStringA(p->name_.c_str());
      OutputDebugStringA("  ");
      OutputDebugStringA(p->value_.c_str());
      OutputDebugStringA(">");
      stack.push_back(k);
      continue;
    }
    p->name_.clear();
    p->value_.clear();
    stack.pop_back();
    if (stack.empty()) break;
    CInfoItem* parent = stack.back();
    delete p;  // no children left, so its destructor writes nothing
    OutputDebugStringA("<");
    OutputDebugStringA(parent->name_.c_str());
    OutputDebugStringA("\n");
  }
}

namespace {

// One record without the children; a file error ends the record where it happened.
bool StoreRecord(CArchive& ar, const CInfoItem& item) {
  try {
    ar.WriteCount(item.name().size());
    ar.Write(item.name().data(), item.name().size());
    ar.WriteCount(item.value().size());
    ar.Write(item.value().data(), item.value().size());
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
  using Frame = std::pair<const CInfoItem*, ChildList::const_iterator>;
  std::vector<Frame> stack;
  stack.emplace_back(this, children_.begin());
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.second == top.first->children_.end()) {
      stack.pop_back();
      continue;
    }
    const CInfoItem* child = *top.second++;
    if (StoreRecord(ar, *child)) stack.emplace_back(child, child->children_.begin());
  }
}

int CInfoItem::Contains(const CInfoItem& item) const {
  for (const CInfoItem* c : children_) {
    if (c->name_ == item.name_ && c->value_ == item.value_ &&
        c->child_count() == item.child_count())
      return 1;
  }
  return 0;
}

int CInfoItem::Contains(std::unique_ptr<CInfoItem> copy) const {
  int found = copy ? Contains(*copy) : 0;
  copy.reset();
  return found;
}

CInfoItem* CInfoItem::FindChild(const std::string& name) const {
  for (CInfoItem* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}
