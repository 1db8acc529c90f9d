// tavilon-info's JSON: one writer for every command's output, in one style (pretty with
// two blanks of indentation by default, one line with --compact), and the item tree as
// JSON.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CInfoItem;

// The text as a JSON string literal, quotes included. Control characters are escaped;
// every other byte is copied, so a UTF-8 text stays UTF-8.
std::string JsonQuote(const std::string& utf8);
// The same, appended to out.
void AppendJsonQuoted(std::string& out, const std::string& utf8);

// Writes a JSON document into a string, value by value, without recursion. Pretty: each
// member and element on a line of its own, an empty object or array as {} or []; compact:
// no blank at all. Texts are UTF-8.
class JsonWriter {
 public:
  explicit JsonWriter(bool pretty = true) : pretty_(pretty) {}
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the open object.
  JsonWriter& Key(const std::string& name);
  JsonWriter& String(const std::string& utf8);
  JsonWriter& Number(int64_t n);
  JsonWriter& Unsigned(uint64_t n);
  // A number with a fraction: the shortest text that reads back as the same double.
  JsonWriter& Double(double d);
  JsonWriter& Bool(bool b);
  JsonWriter& Null();
  // Shorthands for a member: Key(name) and the value.
  JsonWriter& Member(const std::string& name, const std::string& utf8) {
    return Key(name).String(utf8);
  }
  JsonWriter& Member(const std::string& name, const char* utf8) {
    return Key(name).String(utf8);
  }
  JsonWriter& Member(const std::string& name, int64_t n) { return Key(name).Number(n); }
  JsonWriter& Member(const std::string& name, int n) { return Key(name).Number(n); }
  JsonWriter& Member(const std::string& name, bool b) { return Key(name).Bool(b); }
  // The document, with a line feed at its end.
  std::string Finish();

 private:
  void BeforeValue();
  void Open(char c);
  void Close(char c);
  bool pretty_;
  bool afterKey_ = false;
  std::string out_;
  std::vector<bool> hasItems_;  // per open container: whether it holds anything yet
};

// Where a document's JSON is written on one line (--compact) or pretty.
struct JsonStyle {
  bool pretty = true;
};

// The schema names of the documents: "tavilon-info/NAME/1".
std::string JsonSchemaName(const std::string& document);

// The tree as JSON: each item an object with "name", "label" (the label the name came
// from, or null), "key" (resources/item_keys.txt, or null for a name of no fixed kind),
// "value" (null when it is the library's text for missing data, which "missing" then
// names), "normalized" (where the value has a standard form), "attributes" (the attribute
// word as a number) and "children"; the root also names the document's "schema" and the
// "tool" version. toUtf8 converts the items' texts. Walks without recursion.
std::string TreeToJson(const CInfoItem& root, std::string (*toUtf8)(std::string_view),
                       const std::string& document, const JsonStyle& style);
