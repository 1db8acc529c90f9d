// Small item trees of many shapes, and the copy and the report written the plain
// recursive way, for checking the library's stack-based walks against them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "items/info_item.h"
#include "textcodec/line_wrap.h"

// A tree of up to six levels from a seed: wrappers (no name, no value, one child), label
// codes, escape codes, CR LF, backslashes, double-byte and over-long texts.
inline CInfoItem* RandomTree(unsigned seed) {
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  const std::vector<std::string> names = {
      "", "", "A", "&#24&", "&#33&", "&0E#", "\x8b\x40\x8e\xed", std::string(1100, 'n'),
      "Microsoft", "name with blanks and more than twenty bytes"};
  const std::vector<std::string> values = {
      "", "", "1", "&0E# 2000", "a\r\nb", "x\\ny", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6",
      std::string(1500, 'v'), "abcdefghijklmnopqrstuvwxyz"};
  struct Pending {
    CInfoItem* item;
    int depth;
  };
  CInfoItem* root = new CInfoItem();
  std::vector<Pending> pending = {{root, 0}};
  while (!pending.empty()) {
    Pending p = pending.back();
    pending.pop_back();
    bool wrapper = p.depth < 5 && next(4) == 0;
    if (!wrapper) {
      p.item->SetNameValue(names[next(static_cast<uint32_t>(names.size()))],
                           values[next(static_cast<uint32_t>(values.size()))]);
      p.item->set_attributes(next(0x10000) << 8);
    }
    uint32_t children = wrapper ? 1 : (p.depth < 5 ? next(4) : 0);
    for (uint32_t i = 0; i < children; ++i) pending.push_back({p.item->AddChild("", ""), p.depth + 1});
  }
  return root;
}

// Destroys a chain (every item with at most one child) top down, detaching each child
// before its parent goes, so that no clearing trace is written: on Windows each trace
// call raises an exception, which makes a million of them slow.
inline void DestroyChain(CInfoItem* item) {
  while (item) {
    CInfoItem* child = item->RemoveFirstChild();
    DestroyItem(item);
    item = child;
  }
}

inline CInfoItem* ReferenceCopy(const CInfoItem* item) {
  if (item->child_count() == 1 && item->name().empty() && item->value().empty())
    return ReferenceCopy(item->first_child());
  CInfoItem* copy = new CInfoItem();
  copy->SetName(item->name().substr(0, 1023));
  copy->SetValue(item->value().substr(0, 1023));
  copy->set_attributes(item->attributes());
  for (const CInfoItem* child : item->children()) copy->AppendChild(ReferenceCopy(child));
  return copy;
}

inline bool SameTree(const CInfoItem& a, const CInfoItem& b) {
  if (a.name() != b.name() || a.value() != b.value() || a.attributes() != b.attributes() ||
      a.child_count() != b.child_count())
    return false;
  auto i = a.children().begin();
  for (const CInfoItem* child : b.children())
    if (!SameTree(**i++, *child)) return false;
  return true;
}

// The report as first described: indentation of six blanks and two per level, a mark,
// the name, and for a leaf with a value the value's lines.
inline void ReferenceRender(const CInfoItem& item, std::vector<std::string>& lines, int width,
                            int depth) {
  const std::string indent(static_cast<size_t>(6 + 2 * depth), ' ');
  std::string name, value;
  item.GetDisplayTexts(name, value);
  if (item.child_count() > 0) {
    const char* mark = depth == 0 ? "\x81\xa1" : "\x81\xa0";
    FormatNameValueLines(lines, "", indent + mark + " " + name, width, 0);
    for (const CInfoItem* child : item.children()) ReferenceRender(*child, lines, width, depth + 1);
    return;
  }
  const std::string prefix = indent + "  ";
  const char* mark = value.empty() ? "\x81\x45" : "\x81\x9b";
  FormatNameValueLines(lines, "", prefix + mark + " " + name, width, 0);
  if (!value.empty()) FormatNameValueLines(lines, value, prefix + "    ", width, 0);
}
