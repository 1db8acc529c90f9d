// Display texts of items and the plain-text report of a subtree.
#include <algorithm>
#include <climits>

#include "items/info_item.h"
#include "resources/cp932_text.h"
#include "textcodec/escape_codec.h"
#include "textcodec/line_wrap.h"

extern const Cp932Text kLabelCodeTable[];
extern const int kLabelCodeTable_count;
extern const Cp932Text kRenderMarks[];
extern const int kRenderMarks_count;

namespace {

enum Mark { kMarkTopGroup = 0, kMarkGroup = 1, kMarkValue = 2, kMarkNoValue = 3 };

const std::string& MarkText(int key) {
  static const std::vector<std::string> marks = [] {
    std::vector<std::string> texts(4);
    for (int i = 0; i < kRenderMarks_count; ++i) {
      const Cp932Text& mark = kRenderMarks[i];
      if (mark.key >= 0 && mark.key < 4)
        texts[static_cast<size_t>(mark.key)].assign(mark.text, static_cast<size_t>(mark.length));
    }
    return texts;
  }();
  return marks[static_cast<size_t>(key)];
}

// The display text of a label code "&#01&" to "&#32&" (two digits always); false for a
// name that is not one.
bool LabelCodeText(const std::string& name, std::string* text) {
  if (name.size() != 5 || name[0] != '&' || name[1] != '#' || name[4] != '&') return false;
  if (name[2] < '0' || name[2] > '9' || name[3] < '0' || name[3] > '9') return false;
  int number = (name[2] - '0') * 10 + (name[3] - '0');
  for (int i = 0; i < kLabelCodeTable_count; ++i) {
    if (kLabelCodeTable[i].key == number) {
      text->assign(kLabelCodeTable[i].text, static_cast<size_t>(kLabelCodeTable[i].length));
      return true;
    }
  }
  return false;
}

// Six blanks and two more per level. The indentation stops growing at 60 blanks (depth
// 27): without a limit a chain of n levels would render to some n * n bytes.
constexpr int kMaxIndent = 60;
std::string Indent(int depth) {
  int d = std::max(depth, 0);
  int blanks = d >= (kMaxIndent - 6) / 2 ? kMaxIndent : 6 + 2 * d;
  return std::string(static_cast<size_t>(blanks), ' ');
}

// Appends the item's own lines: its mark and name, and for a leaf its value.
void RenderItem(const CInfoItem& item, std::vector<std::string>& lines, int width, int depth) {
  const std::string indent = Indent(depth);
  std::string name, value;
  item.GetDisplayTexts(name, value);
  if (item.child_count() > 0) {
    const std::string& mark = MarkText(depth <= 0 ? kMarkTopGroup : kMarkGroup);
    FormatNameValueLines(lines, std::string(), indent + mark + " " + name, width, 0);
    return;
  }
  const std::string prefix = indent + "  ";
  const std::string& mark = MarkText(value.empty() ? kMarkNoValue : kMarkValue);
  FormatNameValueLines(lines, std::string(), prefix + mark + " " + name, width, 0);
  if (!value.empty()) FormatNameValueLines(lines, value, prefix + "    ", width, 0);
}

}  // namespace

void CInfoItem::GetDisplayTexts(std::string& name, std::string& value) const {
  std::string label;
  const std::string own(this->name());
  name = LabelCodeText(own, &label) ? label : DecodeKnownTexts(own);
  value = DecodeKnownTexts(std::string(this->value()));
}

// Depth first, each item before its children. The stack holds the groups whose children
// are being rendered, with the next child of each.
void CInfoItem::RenderLines(std::vector<std::string>& lines, int width, int depth) const {
  struct Frame {
    const CInfoItem* item;
    int depth;
    ChildList::const_iterator next;
  };
  std::vector<Frame> stack;
  RenderItem(*this, lines, width, depth);
  if (child_count() > 0) stack.push_back({this, depth, children().begin()});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.item->children().end()) {
      stack.pop_back();
      continue;
    }
    const CInfoItem* child = *top.next++;
    int childDepth = top.depth == INT_MAX ? INT_MAX : top.depth + 1;
    RenderItem(*child, lines, width, childDepth);
    if (child->child_count() > 0)
      stack.push_back({child, childDepth, child->children().begin()});
  }
}
