#include "host/info/json.h"

#include <cstdio>
#include <vector>

#include "items/info_item.h"

std::string JsonQuote(const std::string& utf8) {
  std::string out;
  AppendJsonQuoted(out, utf8);
  return out;
}

void AppendJsonQuoted(std::string& out, const std::string& utf8) {
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

namespace {

struct Frame {
  const CInfoItem* item;
  CInfoItem::ChildList::const_iterator next;
};

void Indent(std::string& out, size_t level) { out.append(level * 2, ' '); }

}  // namespace

std::string TreeToJson(const CInfoItem& root, std::string (*toUtf8)(std::string_view)) {
  std::string out;
  std::vector<Frame> stack;

  // Opens an item's object up to and including its children's "[".
  auto open = [&](const CInfoItem& item, size_t level) {
    Indent(out, level);
    out += "{\n";
    Indent(out, level + 1);
    out += "\"name\": ";
    AppendJsonQuoted(out, toUtf8(item.name()));
    out += ",\n";
    Indent(out, level + 1);
    out += "\"value\": ";
    AppendJsonQuoted(out, toUtf8(item.value()));
    out += ",\n";
    Indent(out, level + 1);
    out += "\"attributes\": ";
    out += std::to_string(item.attributes());
    out += ",\n";
    Indent(out, level + 1);
    out += "\"children\": [";
    stack.push_back(Frame{&item, item.children().begin()});
  };

  open(root, 0);
  while (!stack.empty()) {
    Frame& top = stack.back();
    // The object at level L (= its index in the stack) has its children at L + 2.
    const size_t level = (stack.size() - 1) * 2;
    if (top.next != top.item->children().end()) {
      const CInfoItem* child = *top.next;
      out += top.next == top.item->children().begin() ? "\n" : ",\n";
      ++top.next;
      open(*child, level + 2);
      continue;
    }
    if (!top.item->children().empty()) {
      out += "\n";
      Indent(out, level + 1);
    }
    out += "]\n";
    Indent(out, level);
    out += "}";
    stack.pop_back();
  }
  out += "\n";
  return out;
}
