// CInfoItem: the labelled item node that the library hands to its host, and that the host
// hands back as WMI answer trees.
//
// The item is laid out as the hosts' class library lays out an object of the root object
// class with these fields (items/object.h), so that a host built on that class library
// reads our trees in place and we read its answer trees through the same layout:
//   table pointer  slots: run-time class query, deleting destructor (flag), Store
//   name           counted text
//   value          counted text
//   attributes     32-bit attribute word
//   children       the pointer list, embedded, holding CInfoItem pointers
// 44 bytes in the Windows DLL (the offsets are checked where the class is defined).
//
// An item is destroyed through slot 1: Destroy(1), or DestroyItem. An answer tree of the
// host is the host's object: it is read through the accessors and destroyed through its
// own slot 1, never emptied, added to or freed by our code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "items/object.h"

class CArchive;

// Flags of the attribute word's low byte.
constexpr uint32_t kItemFlag08 = 0x08;
constexpr uint32_t kItemFlag20 = 0x20;
// Kinds (bits 8 to 15) in WMI answer trees.
constexpr uint32_t kKindMask = 0xFF00;
constexpr uint32_t kKindInstance = 0x0400;
constexpr uint32_t kKindProperty = 0x0800;
constexpr uint32_t kKindListProperty = 0x1000;

class CInfoItem;

// A position in an item's child list: the child it stands at, or the end.
class CChildIterator {
 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = CInfoItem*;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = CInfoItem*;

  CChildIterator() = default;
  CChildIterator(CPointerListNode* node, const CPointerList* list) : node_(node), list_(list) {}

  CInfoItem* operator*() const { return static_cast<CInfoItem*>(node_->data); }
  CChildIterator& operator++() {
    node_ = node_->next;
    return *this;
  }
  CChildIterator operator++(int) {
    CChildIterator old = *this;
    ++*this;
    return old;
  }
  // From the end, to the last child.
  CChildIterator& operator--() {
    node_ = node_ ? node_->prev : list_->tail();
    return *this;
  }
  CChildIterator operator--(int) {
    CChildIterator old = *this;
    --*this;
    return old;
  }
  bool operator==(const CChildIterator& o) const { return node_ == o.node_; }
  bool operator!=(const CChildIterator& o) const { return node_ != o.node_; }

  CPointerListNode* node() const { return node_; }

 private:
  CPointerListNode* node_ = nullptr;
  const CPointerList* list_ = nullptr;
};

// The children of an item, first to last: a view over its list.
class CChildRange {
 public:
  using iterator = CChildIterator;
  using const_iterator = CChildIterator;

  explicit CChildRange(const CPointerList& list) : list_(&list) {}
  CChildIterator begin() const { return CChildIterator(list_->head(), list_); }
  CChildIterator end() const { return CChildIterator(nullptr, list_); }
  std::reverse_iterator<CChildIterator> rbegin() const {
    return std::reverse_iterator<CChildIterator>(end());
  }
  std::reverse_iterator<CChildIterator> rend() const {
    return std::reverse_iterator<CChildIterator>(begin());
  }
  bool empty() const { return list_->head() == nullptr; }
  size_t size() const { return static_cast<size_t>(list_->count()); }
  CInfoItem* front() const { return *begin(); }
  CInfoItem* back() const { return *--end(); }

 private:
  const CPointerList* list_;
};

// Owns an item or a tree and destroys it through slot 1 (DestroyItem, below).
struct ItemDestroyer {
  void operator()(CInfoItem* item) const;
};
using ItemPtr = std::unique_ptr<CInfoItem, ItemDestroyer>;

// No C++ virtual destructor, by design (see above): the warning about it is off for the
// class, and deleting an item through delete is an error the compiler reports
// (-Wdelete-non-virtual-dtor): items go through Destroy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class CInfoItem : public CObject {
 public:
  using ChildList = CChildRange;

  CInfoItem() noexcept = default;
  CInfoItem(const CInfoItem&) = delete;
  CInfoItem& operator=(const CInfoItem&) = delete;

  // Clears the item (writing the clearing trace of its children). Not virtual: an item
  // that may be a host's is destroyed through Destroy.
  ~CInfoItem();
  // Slot 1: runs the destructor and, with bit 0 of flags, frees the item (made by new).
  void* Destroy(unsigned flags) override;
  // Slot 2: writes the item and its subtree in the stored form; nothing in loading mode.
  void Store(CArchive& ar) override;

  // Destroys every descendant, writing the trace to the debugger output, and empties the
  // name and the value. The attribute word stays. Works without recursion at any depth.
  // For trees of our own items.
  void Clear();

  std::string_view name() const { return name_.view(); }
  std::string_view value() const { return value_.view(); }
  uint32_t attributes() const { return attributes_; }
  void set_attributes(uint32_t a) { attributes_ = a; }
  CChildRange children() const { return CChildRange(children_); }
  size_t child_count() const { return static_cast<size_t>(children_.count()); }
  CInfoItem* first_child() const {
    return children_.head() ? static_cast<CInfoItem*>(children_.head()->data) : nullptr;
  }

  // Child list operations. The list owns what is put into it.
  void AppendChild(CInfoItem* child) { children_.AddTail(child); }
  // Removes the first child from the list and hands it to the caller.
  CInfoItem* RemoveFirstChild();
  // Removes the child at the position and hands it to the caller; answers the next position.
  CChildIterator RemoveChildAt(CChildIterator at, CInfoItem** removed);
  // Takes every child out of the list, in order, and hands them to the caller; with
  // AppendChild they go back in any order (reordering keeps the items themselves).
  std::vector<CInfoItem*> DetachChildren();

  // 1 when a child has the same name, value and number of children as the item.
  int Contains(const CInfoItem& item) const;
  // The same test on a copy, which is destroyed before the answer.
  int Contains(ItemPtr copy) const;
  // The first child whose name equals the text, or null.
  CInfoItem* FindChild(std::string_view name) const;

  // Adding children: each makes a new item with attribute word 0, appends it and answers it.
  CInfoItem* AddChild(std::string_view name, std::string_view value);
  CInfoItem* AddChild(int nameId, int valueId);
  CInfoItem* AddChild(int nameId, std::string_view value);
  CInfoItem* AddChildOrDefault(std::string_view name, std::string_view value,
                               std::string_view fallback);
  CInfoItem* AddChildOrDefault(int nameId, int valueId, std::string_view fallback);
  CInfoItem* AddChildOrDefault(int nameId, std::string_view value, std::string_view fallback);

  // The texts are copied: a text taken from another item (a host's too) is our own copy.
  void SetName(std::string_view text) { name_.Assign(text); }
  void SetValue(std::string_view text) { value_.Assign(text); }
  void SetNameValue(std::string_view name, std::string_view value);
  int SetNameFromLabel(int id);
  int SetValueFromLabel(int id);

  // Reordering the direct children; grandchildren keep their order and no item is made
  // or destroyed. The sorts are stable. caseSensitive 0 compares upper-cased copies of the
  // names (the code page's upper-casing), anything else the names as they are.
  void SortByName(int caseSensitive);
  void SortByNameDescending(int caseSensitive);
  // Ascending by the sort-key byte (bits 24 to 31 of the attribute word).
  void SortByAttribute();
  void ReverseChildren();

  // The services below need the text codec; they are defined with it in display/
  // (a program that calls them links that library).
  // A deep copy owned by the caller, with nameless single-child wrappers dropped.
  CInfoItem* CopyItemTree() const;
  // The texts to show for this item: label codes resolved, escape codes decoded.
  void GetDisplayTexts(std::string& name, std::string& value) const;
  // Appends the report lines of the item and its subtree to the list.
  void RenderLines(std::vector<std::string>& lines, int width, int depth) const;

 private:
  friend struct ItemLayout;

  CCountedText name_;
  CCountedText value_;
  uint32_t attributes_ = 0;
  CPointerList children_;
};
#pragma GCC diagnostic pop

// Destroys the item through its slot 1 with flag 1 (nothing for null): an item of ours or
// a host's answer tree alike.
inline void DestroyItem(CInfoItem* item) {
  if (item) item->Destroy(1);
}

inline void ItemDestroyer::operator()(CInfoItem* item) const { DestroyItem(item); }

// Free forms for a parent that may be null; without a parent the item stands alone.
CInfoItem* NewItem(CInfoItem* parent, std::string_view name, std::string_view value);
CInfoItem* NewItem(CInfoItem* parent, int nameId, int valueId);
CInfoItem* NewItem(CInfoItem* parent, int nameId, std::string_view value);
