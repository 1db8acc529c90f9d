// CInfoItem: the labelled item node that the library hands to its host, and that the host
// hands back as WMI answer trees. Host and library compile this same header, so its layout
// and its table of virtual operations are shared across the module boundary.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CArchive;

// Flags of the attribute word's low byte.
constexpr uint32_t kItemFlag08 = 0x08;
constexpr uint32_t kItemFlag20 = 0x20;
// Kinds (bits 8 to 15) in WMI answer trees.
constexpr uint32_t kKindMask = 0xFF00;
constexpr uint32_t kKindInstance = 0x0400;
constexpr uint32_t kKindProperty = 0x0800;
constexpr uint32_t kKindListProperty = 0x1000;

class CInfoItem {
 public:
  using ChildList = std::list<CInfoItem*>;

  CInfoItem() = default;
  CInfoItem(const CInfoItem&) = delete;
  CInfoItem& operator=(const CInfoItem&) = delete;

  // Clears the item (writing the clearing trace of its children), then frees it.
  virtual ~CInfoItem();
  // Writes the item and its subtree in the stored form; nothing in loading mode.
  virtual void Store(CArchive& ar);

  // Destroys every descendant, writing the trace to the debugger output, and empties the
  // name and the value. The attribute word stays. Works without recursion at any depth.
  void Clear();

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  uint32_t attributes() const { return attributes_; }
  void set_attributes(uint32_t a) { attributes_ = a; }
  const ChildList& children() const { return children_; }
  size_t child_count() const { return children_.size(); }
  CInfoItem* first_child() const { return children_.empty() ? nullptr : children_.front(); }

  // Child list operations. The list owns what is put into it.
  void AppendChild(CInfoItem* child) { children_.push_back(child); }
  // Removes the first child from the list and hands it to the caller.
  CInfoItem* RemoveFirstChild();
  // Removes the child at the position and hands it to the caller; answers the next position.
  ChildList::iterator RemoveChildAt(ChildList::iterator at, CInfoItem** removed);
  ChildList& mutable_children() { return children_; }

  // 1 when a child has the same name, value and number of children as the item.
  int Contains(const CInfoItem& item) const;
  // The same test on a copy, which is destroyed before the answer.
  int Contains(std::unique_ptr<CInfoItem> copy) const;
  // The first child whose name equals the text, or null.
  CInfoItem* FindChild(const std::string& name) const;

  // Adding children: each makes a new item with attribute word 0, appends it and answers it.
  CInfoItem* AddChild(std::string name, std::string value);
  CInfoItem* AddChild(int nameId, int valueId);
  CInfoItem* AddChild(int nameId, std::string value);
  CInfoItem* AddChildOrDefault(std::string name, std::string value, std::string fallback);
  CInfoItem* AddChildOrDefault(int nameId, int valueId, std::string fallback);
  CInfoItem* AddChildOrDefault(int nameId, std::string value, std::string fallback);

  void SetName(std::string text) { name_ = std::move(text); }
  void SetValue(std::string text) { value_ = std::move(text); }
  void SetNameValue(std::string name, std::string value);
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

  // The services below need the text codec; they are defined with it in items/display/
  // (a program that calls them links that library).
  // A deep copy owned by the caller, with nameless single-child wrappers dropped.
  CInfoItem* CopyItemTree() const;
  // The texts to show for this item: label codes resolved, escape codes decoded.
  void GetDisplayTexts(std::string& name, std::string& value) const;
  // Appends the report lines of the item and its subtree to the list.
  void RenderLines(std::vector<std::string>& lines, int width, int depth) const;

 private:
  std::string name_;
  std::string value_;
  uint32_t attributes_ = 0;
  ChildList children_;
};

// Free forms for a parent that may be null; without a parent the item stands alone.
CInfoItem* NewItem(CInfoItem* parent, std::string name, std::string value);
CInfoItem* NewItem(CInfoItem* parent, int nameId, int valueId);
CInfoItem* NewItem(CInfoItem* parent, int nameId, std::string value);
