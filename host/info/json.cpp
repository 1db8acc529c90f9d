/*
 * Builds JSON text in one growing string and walks an item tree into it without recursion. Keys
 * and values first pass through BeforeValue, which adds the comma, line break and indentation
 * their place needs; a key then sets afterKey_ so that its value follows on the same line.
 * hasItems_ is the stack of open containers and its size is the depth, so each Begin call needs
 * its matching End. OpenItem leaves an item's children array open, and TreeToJson closes it once
 * the children are written.
 */
#include "host/info/json.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame/version.h"
#include "host/info/item_keys.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "resources/item_key_row.h"

std::string JsonQuote(const std::string& utf8) {
  std::string out;
  AppendJsonQuoted(out, utf8);
  return out;
}

void AppendJsonQuoted(std::string& out, const std::string& utf8) {
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and match the test for control
  // characters.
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

// A value right after its key takes no comma, since Key has placed it already. With two containers
// open, a second element gets a comma, a line feed and 4 blanks; a value outside any container
// gets nothing.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasItems_.empty()) return;
  if (hasItems_.back()) out_ += ',';
  hasItems_.back() = true;
  if (pretty_) {
    out_ += '\n';
    out_.append(hasItems_.size() * 2, ' ');
  }
}

void JsonWriter::Open(char c) {
  BeforeValue();
  out_ += c;
  hasItems_.push_back(false);
}

void JsonWriter::Close(char c) {
  // Needs an open container. The flag is read before the pop; after it the size is the parent's
  // depth, which is where the closing bracket is indented.
  const bool any = hasItems_.back();
  hasItems_.pop_back();
  if (pretty_ && any) {
    out_ += '\n';
    out_.append(hasItems_.size() * 2, ' ');
  }
  out_ += c;
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}
JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(const std::string& name) {
  BeforeValue();
  AppendJsonQuoted(out_, name);
  out_ += pretty_ ? ": " : ":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& utf8) {
  BeforeValue();
  AppendJsonQuoted(out_, utf8);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t n) {
  BeforeValue();
  out_ += std::to_string(n);
  return *this;
}

JsonWriter& JsonWriter::Unsigned(uint64_t n) {
  BeforeValue();
  out_ += std::to_string(n);
  return *this;
}

JsonWriter& JsonWriter::Double(double d) {
  BeforeValue();
  char text[64];
  // 1/3 does not read back from 15 digits and stops at 16; 0.1 passes at once and stays "0.1",
  // since %g drops trailing zeros. 17 digits are enough for any finite double.
  for (int digits = 15; digits <= 17; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, d);
    if (strtod(text, nullptr) == d) break;
  }
  out_ += text;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool b) {
  BeforeValue();
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

// Moves the text out, so the writer is spent after this call.
std::string JsonWriter::Finish() {
  out_ += '\n';
  return std::move(out_);
}

std::string JsonSchemaName(const std::string& document) {
  return "tavilon-info/" + document + "/1";
}

namespace {

// An item whose object is open and its next child to write. It owns nothing, so the tree must stay
// unchanged during the walk.
struct Frame {
  const CInfoItem* item;
  CInfoItem::ChildList::const_iterator next;
};

// An item's members up to and including its children's "["; the root's object names the
// document first.
void OpenItem(JsonWriter& json, const CInfoItem& item, std::string (*toUtf8)(std::string_view),
              const std::string* document) {
  json.BeginObject();
  if (document) {
    json.Member("schema", JsonSchemaName(*document));
    json.Member("tool", TAVILON_VERSION_TEXT);
  }
  json.Member("name", toUtf8(item.name()));
  // Looked up by the unconverted name, because the table is keyed by code page 932 bytes.
  const ItemKeyRow* row = FindItemKey(item.name());
  json.Key("label");
  if (row && row->label != 0) {
    json.Number(row->label);
  } else {
    json.Null();
  }
  json.Key("key");
  if (row) {
    json.String(row->key);
  } else {
    json.Null();
  }
  const MissingValue missing = ClassifyMissing(item.value());
  json.Key("value");
  if (missing != MissingValue::kNone) {
    json.Null();
    json.Member("missing", MissingName(missing));
  } else {
    json.String(toUtf8(item.value()));
    // A name without a row passes an empty key, which has no standard form, so "normalized" is
    // left out.
    const NormalizedValue normalized = NormalizeValue(row ? row->key : "", item.value());
    if (normalized.kind == NormalizedValue::kText) json.Member("normalized", normalized.text);
    if (normalized.kind == NormalizedValue::kNumber)
      json.Key("normalized").Unsigned(normalized.number);
  }
  json.Member("attributes", static_cast<int64_t>(item.attributes()));
  json.Key("children").BeginArray();
}

}  // namespace

std::string TreeToJson(const CInfoItem& root, std::string (*toUtf8)(std::string_view),
                       const std::string& document, const JsonStyle& style) {
  JsonWriter json(style.pretty);
  std::vector<Frame> stack;
  OpenItem(json, root, toUtf8, &document);
  stack.push_back(Frame{&root, root.children().begin()});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next != top.item->children().end()) {
      const CInfoItem* child = *top.next;
      // Advance before the push below: push_back may move the frames and leave top dangling.
      ++top.next;
      OpenItem(json, *child, toUtf8, nullptr);
      stack.push_back(Frame{child, child->children().begin()});
      continue;
    }
    json.EndArray().EndObject();
    stack.pop_back();
  }
  return json.Finish();
}
