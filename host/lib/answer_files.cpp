/*
 * Serves prepared answers to WMI class queries and BIOS-extension requests from JSON files.
 * Loading goes through ParseTop, which parses with DocumentBuilder and checks the outer shape;
 * each LoadText then checks the rest and fills a map of its own. That map replaces the object's
 * answers in the last step, so a failed load leaves the earlier answers in place. The lookups,
 * Query and Request, use the same keys as the load and do not change the object. Loading is
 * strict: names written twice, wrong types and unknown members of fixed form are refused with a
 * message that tells the place.
 */
#include "host/lib/answer_files.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "host/lib/input_file.h"
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "items/text_cut.h"

namespace {

using Json = nlohmann::ordered_json;

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
// unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Worded to fit after "not" and "is" in the messages. Integers and floating-point numbers share
// the default case.
std::string TypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "a boolean";
    default: return "a number";
  }
}

// A scalar value as the answer tree shows it; false for anything else.
bool ScalarText(const Json& j, std::string* text) {
  // Numbers take the library's form, not the file's spelling: 10 stays "10", while 1e3 becomes
  // "1000.0". Null counts as no scalar here; the WMI loader handles it before calling.
  if (j.is_string()) {
    *text = Utf8ToItemText(j.get<std::string>());
  } else if (j.is_boolean()) {
    *text = j.get<bool>() ? "True" : "False";
  } else if (j.is_number()) {
    *text = j.dump();
  } else {
    return false;
  }
  return true;
}

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Builds the document from the parser's events, refusing a name written twice in one
// object (which the library would take as the last one written) and a NUL in a name or a
// text. Members are appended in the file's order; a name is looked up among the members of
// its own object, by a hash set once the object has more than a few, so the whole parse
// stays linear in the file's size.
class DocumentBuilder {
 public:
  // The document is built directly in *root, which must outlive the builder and is left partly
  // filled when the parse stops early.
  explicit DocumentBuilder(Json* root) : root_(root) {}

  // The parser calls these functions by name, so names and parameters are fixed by the library.
  // False stops the parse; Add always gives a pointer, so plain values let it go on.
  bool null() { return Add(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return Add(Json(v)) != nullptr; }
  bool number_integer(Json::number_integer_t v) { return Add(Json(v)) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)) != nullptr; }
  bool number_float(Json::number_float_t v, const std::string&) { return Add(Json(v)) != nullptr; }
  bool string(std::string& v) {
    if (HasNul(v)) return Refuse("the text \"" + ShownText(v) + "\" holds a NUL character");
    return Add(Json(std::move(v))) != nullptr;
  }
  bool binary(Json::binary_t&) { return Refuse("binary data"); }  // not made by text JSON
  // The empty container is put in its place first and then filled through the pointer Add returns.
  bool start_object(std::size_t) { return Open(Add(Json(Json::value_t::object))); }
  bool start_array(std::size_t) { return Open(Add(Json(Json::value_t::array))); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (HasNul(name)) return Refuse("the name \"" + ShownText(name) + "\" holds a NUL character");
    // The parser reports a name only inside an object, so open_ is not empty here.
    Frame& frame = open_.back();
    const Members& members = frame.node->get_ref<Json::object_t&>();
    bool twice = false;
    // Up to 15 earlier members are compared one by one. The 17th name finds 16 members and an
    // empty set, as the 16-member limit is first met there: the set is filled from them, and from
    // then on each insert both tests and records a name, so the set keeps up with the members.
    if (members.size() < kFewMembers) {
      for (const auto& member : members) twice = twice || member.first == name;
    } else {
      if (frame.names.empty())
        for (const auto& member : members) frame.names.insert(member.first);
      twice = !frame.names.insert(name).second;
    }
    if (twice) return Refuse("the name \"" + ShownText(name) + "\" is written twice in one object");
    // Kept until the next event brings the value, when Add uses it.
    key_ = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
    // e.what() reads "[json.exception.parse_error.101] parse error at line 2, column 5: ...";
    // a number too large for a double is an out_of_range error of the same form. The token
    // read last is shown as names are.
    std::string what = e.what();
    const size_t at = what.find("] ");
    if (at != std::string::npos) what.erase(0, at + 2);
    // An empty token must be left out, because find would match it at position 0 and the text
    // would be put in front of the message.
    const size_t echo = token.empty() ? std::string::npos : what.find(token);
    if (echo != std::string::npos) what.replace(echo, token.size(), ShownText(token));
    error_ = "not valid JSON: " + what;
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  using Members = Json::object_t::Container;  // the members in order, without a lookup
  static constexpr size_t kFewMembers = 16;
  // node points into its parent's storage, which moves when the parent grows. That cannot happen
  // while the frame is open, since new values go to the innermost container only.
  struct Frame {
    Json* node;
    std::unordered_set<std::string> names;  // filled once the object has many members
  };

  // Its false goes back to the parser as the event's result and ends the parse.
  bool Refuse(const std::string& why) {
    error_ = why;
    return false;
  }
  // The value in its place: the document, the end of the open list, or the open object's
  // member of the last name.
  Json* Add(Json&& value) {
    // Nothing open means that this is the top value of the document.
    if (open_.empty()) {
      *root_ = std::move(value);
      return root_;
    }
    Json* parent = open_.back().node;
    if (parent->is_array()) {
      Json::array_t& list = parent->get_ref<Json::array_t&>();
      list.push_back(std::move(value));
      return &list.back();
    }
    // Appends to the object's underlying vector, passing by the ordered map's own insertion, which
    // would search all members. Nothing here guards against duplicates; key has refused them
    // already.
    Members& members = parent->get_ref<Json::object_t&>();
    members.emplace_back(std::move(key_), std::move(value));
    return &members.back().second;
  }
  bool Open(Json* node) {
    open_.push_back(Frame{node, {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json* root_;
  std::vector<Frame> open_;  // the objects and lists not closed yet, innermost last
  std::string key_;
  std::string error_;
};

bool Parse(const std::string& text, const std::string& origin, Json* out, std::string* error) {
  DocumentBuilder builder(out);
  // sax_parse also refuses text after the end of the document. On false, *out may hold a part of
  // it.
  if (!Json::sax_parse(text, &builder)) {
    *error = origin + ": " + builder.error();
    return false;
  }
  return true;
}

// A 32-bit number from a JSON number or a "0x..." text.
bool Number32(const Json& j, uint32_t* value) {
  // The parser makes non-negative integers unsigned, so a plain number in a file comes this way
  // and a negative one reaches the signed case, where it is refused. A number with a fraction or
  // exponent, even 1.0, matches neither case nor the text form.
  if (j.is_number_unsigned()) {
    uint64_t v = j.get<uint64_t>();
    if (v > 0xFFFFFFFFu) return false;
    *value = static_cast<uint32_t>(v);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < 0 || v > 0xFFFFFFFF) return false;
    *value = static_cast<uint32_t>(v);
    return true;
  }
  if (!j.is_string()) return false;
  const std::string s = j.get<std::string>();
  // Allows 1 to 8 digits after the prefix, so the value cannot overflow 32 bits.
  if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  uint32_t v = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return false;
    // "0x1F" gives 1, then 1 << 4 | 15 = 31.
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

std::string Hex(uint32_t v) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
  return text;
}

// Sets "<origin>: <where>: <what>" (no place when where is empty) and answers false.
bool Fail(std::string* error, const std::string& origin, const std::string& where,
          const std::string& what) {
  *error = origin + ": " + where + (where.empty() ? "" : ": ") + what;
  return false;
}

// Parses an answer file, which holds an object whose one member is `member`, of the
// given type; `shape` tells the member's form in the messages.
bool ParseTop(const std::string& json, const std::string& origin, const std::string& member,
              Json::value_t type, const std::string& shape, Json* doc, std::string* error) {
  if (!Parse(json, origin, doc, error)) return false;
  if (!doc->is_object())
    return Fail(error, origin, "", "the file must hold an object with \"" + member + "\"");
  // Unknown members are reported before a missing one, so a misspelt name is shown as the file has
  // it.
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    if (it.key() != member) return Fail(error, origin, "", "unknown member \"" + ShownText(it.key()) + "\"");
  }
  // contains must come first: operator[] on this document would add the missing member.
  if (!doc->contains(member) || (*doc)[member].type() != type)
    return Fail(error, origin, "", "\"" + member + "\" must be " + shape);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// WMI answers

std::string WmiAnswers::Key(const std::string& nameSpace, const std::string& className) {
  // Makes the spellings of one class equal. The slashes are turned first, so that the local
  // machine's prefix is found in both forms: "//./ROOT/CIMV2" with "Win32_BIOS" gives
  // "root\cimv2", a newline and "win32_bios". An empty namespace means root\cimv2.
  std::string ns = nameSpace;
  for (char& c : ns)
    if (c == '/') c = '\\';
  if (ns.compare(0, 4, "\\\\.\\") == 0) ns.erase(0, 4);
  if (ns.empty()) ns = "root\\cimv2";
  return Lower(ns) + "\n" + Lower(className);
}

bool WmiAnswers::LoadFile(const std::string& path, std::string* error) {
  std::string bytes;
  if (!ReadInputFile(path, &bytes, error)) return false;
  return LoadText(bytes, path, error);
}

bool WmiAnswers::LoadText(const std::string& json, const std::string& origin,
                          std::string* error) {
  // Callers may pass null for error; the code below can then write to it without asking.
  std::string scratch;
  if (!error) error = &scratch;
  Json doc;
  if (!ParseTop(json, origin, "namespaces", Json::value_t::object, "an object of namespaces",
                &doc, error))
    return false;
  auto fail = [&](const std::string& where, const std::string& what) {
    return Fail(error, origin, where, what);
  };

  std::map<std::string, Class> classes;
  for (auto ns = doc["namespaces"].begin(); ns != doc["namespaces"].end(); ++ns) {
    const std::string nsWhere = "namespace \"" + ShownText(ns.key()) + "\"";
    if (!ns.value().is_object())
      return fail(nsWhere, "must be an object of classes, not " + TypeName(ns.value()));
    for (auto cls = ns.value().begin(); cls != ns.value().end(); ++cls) {
      const std::string clsWhere = nsWhere + ", class \"" + ShownText(cls.key()) + "\"";
      if (!cls.value().is_array())
        return fail(clsWhere, "must be a list of instances, not " + TypeName(cls.value()));
      Class c;
      // Keeps the file's spelling for the answer tree, while the map's key is in lower case.
      c.name = Utf8ToItemText(cls.key());
      int n = 0;
      // Each instance is let go once it is read: the document and what is read from it
      // are never both held whole.
      for (Json& inst : cls.value()) {
        const std::string instWhere = clsWhere + ", instance " + std::to_string(n++);
        if (!inst.is_object())
          return fail(instWhere, "must be an object of properties, not " + TypeName(inst));
        Instance instance;
        for (auto prop = inst.begin(); prop != inst.end(); ++prop) {
          const std::string propWhere = instWhere + ", property \"" + ShownText(prop.key()) + "\"";
          Property p;
          p.name = Utf8ToItemText(prop.key());
          const Json& v = prop.value();
          if (v.is_null()) {
            // Null becomes a text of its own, which keeps it apart from an empty text.
            p.value = "<null>";
          } else if (v.is_array()) {
            // A list is one text with its elements quoted: ["a", 2] becomes "a","2". An empty list
            // has an empty value and is told from an empty text by the list flag.
            p.list = true;
            for (size_t k = 0; k < v.size(); ++k) {
              std::string element;
              if (!ScalarText(v[k], &element))
                return fail(propWhere, "list element " + std::to_string(k) + " is " +
                                           TypeName(v[k]) + "; a list holds texts, numbers or booleans");
              p.value += (k ? ",\"" : "\"") + element + "\"";
            }
          } else if (!ScalarText(v, &p.value)) {
            return fail(propWhere, "is " + TypeName(v) +
                                       "; a property is a text, a number, a boolean, null or a list");
          }
          instance.push_back(std::move(p));
        }
        c.instances.push_back(std::move(instance));
        inst = nullptr;
      }
      // The parser has refused names that are written alike; this finds those that become alike in
      // Key, such as one class under "root/cimv2" and "ROOT\CIMV2". Different classes under two
      // such spellings simply come together.
      const std::string key = Key(ns.key(), cls.key());
      if (classes.count(key)) return fail(clsWhere, "listed twice");
      classes[key] = std::move(c);
    }
  }
  // Reached when the whole file was good; answers from an earlier load are dropped, not merged.
  classes_ = std::move(classes);
  return true;
}

// Null means that the class is not in the file, while a class with an empty list gives a root
// without children. The caller owns the tree, which has the root, its instances and their
// properties as three levels, in the file's order.
CInfoItem* WmiAnswers::Query(const std::string& nameSpace, const std::string& className) const {
  auto it = classes_.find(Key(nameSpace, className));
  if (it == classes_.end()) return nullptr;
  CInfoItem* root = new CInfoItem();
  root->SetName(it->second.name);
  for (const Instance& instance : it->second.instances) {
    CInfoItem* node = root->AddChild(it->second.name, "");
    node->set_attributes(kKindInstance);
    for (const Property& p : instance) {
      CInfoItem* prop = node->AddChild(p.name, p.value);
      // The list flag lives on as the item's kind, so a reader of the tree can tell a list's
      // joined text from a plain one.
      prop->set_attributes(p.list ? kKindListProperty : kKindProperty);
    }
  }
  return root;
}

// ---------------------------------------------------------------------------------------
// BIOS-extension answers

bool BiosExtAnswers::LoadFile(const std::string& path, std::string* error) {
  std::string bytes;
  if (!ReadInputFile(path, &bytes, error)) return false;
  return LoadText(bytes, path, error);
}

bool BiosExtAnswers::LoadText(const std::string& json, const std::string& origin,
                              std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  Json doc;
  if (!ParseTop(json, origin, "requests", Json::value_t::array, "a list of requests", &doc,
                error))
    return false;
  auto fail = [&](const std::string& where, const std::string& what) {
    return Fail(error, origin, where, what);
  };

  // Filled apart from answers_, so a bad request late in the file changes nothing.
  std::map<std::pair<uint32_t, uint32_t>, Answer> answers;
  int n = 0;
  for (const Json& r : doc["requests"]) {
    const std::string where = "request " + std::to_string(n++);
    if (!r.is_object()) return fail(where, "must be an object, not " + TypeName(r));
    // These zeros are not defaults for the file: a request without both members is refused below.
    uint32_t code = 0;
    uint32_t index = 0;
    Answer a;
    for (auto m = r.begin(); m != r.end(); ++m) {
      const std::string& k = m.key();
      const Json& v = m.value();
      if (k == "code" || k == "index" || k == "status") {
        uint32_t value = 0;
        if (!Number32(v, &value))
          return fail(where, "\"" + k + "\" must be a number from 0 to 4294967295 or a \"0x...\" text");
        if (k == "code") code = value;
        if (k == "index") index = value;
        if (k == "status") {
          a.status = value;
          // Noted apart from the value, so that Request can tell a status of 0 from none.
          a.hasStatus = true;
        }
      } else if (k == "ok") {
        if (!v.is_boolean()) return fail(where, "\"ok\" must be true or false");
        a.ok = v.get<bool>();
      } else if (k == "text") {
        if (!v.is_string()) return fail(where, "\"text\" must be a text");
        a.text = Utf8ToItemText(v.get<std::string>());
        // An empty text counts as given, and Request then writes an empty string.
        a.hasText = true;
      } else {
        return fail(where, "unknown member \"" + ShownText(k) + "\"");
      }
    }
    if (!r.contains("code") || !r.contains("index"))
      return fail(where, "needs \"code\" and \"index\"");
    // Compared as numbers, so code 16 and code "0x10" with the same index are the same request.
    if (answers.count({code, index}))
      return fail(where, "code " + Hex(code) + " index " + std::to_string(index) +
                             " is listed twice");
    answers[{code, index}] = std::move(a);
  }
  answers_ = std::move(answers);
  return true;
}

int32_t BiosExtAnswers::Request(uint32_t code, uint32_t index, uint32_t* status, char* text,
                                uint32_t length) const {
  auto it = answers_.find({code, index});
  // An unknown request answers 0, as does one with ok false, but it leaves status and text as the
  // caller had them.
  if (it == answers_.end()) return 0;
  const Answer& a = it->second;
  if (a.hasStatus && status) *status = a.status;
  // The test for length > 0 must come before the subtraction, which would wrap to 4294967295.
  // Passing length - 1 keeps a byte for the closing NUL: a buffer of 8 has room for 7 bytes of
  // text.
  if (a.hasText && text && length > 0) {
    const size_t n = CharacterCut(a.text, length - 1);
    memcpy(text, a.text.data(), n);
    text[n] = 0;
  }
  // Status and text are filled in before this, whatever ok says, so a failed request can still
  // report them.
  return a.ok ? 1 : 0;
}
