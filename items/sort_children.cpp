// Reordering an item's children. The children are taken out into an array, put in order
// there with a stable sort and appended again, so the order is that of inserting each
// child, in turn, before the first one it belongs before, at n log n comparisons.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/info_item.h"
#include "items/text_order.h"
#include "tav/platform.h"

namespace {

// The lead-byte test of the ANSI code page for every byte, asked once.
class LeadBytes {
 public:
  LeadBytes() {
    for (int b = 0; b < 256; ++b) lead_[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != 0;
  }
  bool operator()(unsigned char b) const { return lead_[b]; }

 private:
  bool lead_[256];
};

// The code page stays the same while the process runs: its lead bytes are asked once.
const LeadBytes& AnsiLead() {
  static const LeadBytes lead;
  return lead;
}

// The character at i, moving i past it; 0 at the end of the text.
unsigned NextChar(std::string_view t, size_t& i, const LeadBytes& lead) {
  if (i >= t.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(t[i++]);
  if (c == 0) {
    i = t.size();
    return 0;
  }
  if (!lead(c)) return c;
  if (i >= t.size() || t[i] == '\0') {
    i = t.size();
    return 0;
  }
  return c * 256u + static_cast<unsigned char>(t[i++]);
}

int Compare(std::string_view a, std::string_view b, const LeadBytes& lead) {
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    const unsigned ca = NextChar(a, i, lead);
    const unsigned cb = NextChar(b, j, lead);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

std::string UpperCase(std::string_view text, const LeadBytes& lead) {
  std::string upper(text);
  for (size_t i = 0; i < upper.size();) {
    const unsigned char c = static_cast<unsigned char>(upper[i]);
    if (lead(c) && i + 1 < upper.size()) {
      const char saved[2] = {upper[i], upper[i + 1]};
      if (CharUpperBuffA(&upper[i], 2) != 2) {
        upper[i] = saved[0];
        upper[i + 1] = saved[1];
      }
      i += 2;
      continue;
    }
    if (c >= 'a' && c <= 'z') upper[i] = static_cast<char>(c - 'a' + 'A');
    ++i;
  }
  return upper;
}

void PutBack(CInfoItem& item, const std::vector<CInfoItem*>& children) {
  for (CInfoItem* child : children) item.AppendChild(child);
}

// Sorts the children by name with the comparison `before` over their keys. The keys are
// copied, one after another, into one block, which the comparisons then read in place of
// the items scattered over the heap.
template <class Before>
void SortNames(CInfoItem& item, int caseSensitive, Before before) {
  if (item.child_count() < 2) return;
  const LeadBytes& lead = AnsiLead();
  std::vector<CInfoItem*> children = item.DetachChildren();
  struct Key {
    std::string_view text;
    size_t index;
  };
  std::string block;
  std::vector<size_t> ends;
  std::vector<Key> keys;
  try {
    size_t total = 0;
    for (const CInfoItem* child : children) total += child->name().size();
    block.reserve(total);
    ends.reserve(children.size());
    keys.reserve(children.size());
    for (const CInfoItem* child : children) {
      if (caseSensitive == 0)
        block += UpperCase(child->name(), lead);
      else
        block += child->name();
      ends.push_back(block.size());
    }
  } catch (...) {
    PutBack(item, children);
    throw;
  }
  for (size_t i = 0, begin = 0; i < children.size(); begin = ends[i++])
    keys.push_back({std::string_view(block).substr(begin, ends[i] - begin), i});
  std::stable_sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
    return before(Compare(x.text, y.text, lead));
  });
  for (const Key& key : keys) item.AppendChild(children[key.index]);
}

}  // namespace

int CompareItemText(std::string_view a, std::string_view b) {
  return Compare(a, b, AnsiLead());
}

std::string UpperCaseItemText(std::string_view text) { return UpperCase(text, AnsiLead()); }

void CInfoItem::SortByName(int caseSensitive) {
  SortNames(*this, caseSensitive, [](int c) { return c < 0; });
}

// Descending and still stable: equal names keep their order, as they do ascending.
void CInfoItem::SortByNameDescending(int caseSensitive) {
  SortNames(*this, caseSensitive, [](int c) { return c > 0; });
}

void CInfoItem::SortByAttribute() {
  if (child_count() < 2) return;
  std::vector<CInfoItem*> children = DetachChildren();
  std::stable_sort(children.begin(), children.end(), [](const CInfoItem* x, const CInfoItem* y) {
    return (x->attributes() >> 24) < (y->attributes() >> 24);
  });
  PutBack(*this, children);
}

void CInfoItem::ReverseChildren() {
  if (child_count() < 2) return;
  std::vector<CInfoItem*> children = DetachChildren();
  std::reverse(children.begin(), children.end());
  PutBack(*this, children);
}
