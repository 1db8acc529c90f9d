// Answer files for host entries 4 (WMI) and 6 (BIOS extension), both JSON (UTF-8).
//
// WMI answer file:
//   { "namespaces": { "<namespace>": { "<class>": [ { "<property>": <value>, ... }, ... ] } } }
//   A text value becomes a property node, a list of texts a list property whose value holds
//   the elements each in double quotes, separated by commas, null the property text "<null>";
//   a number or a boolean becomes its text (booleans "True" and "False", as WMI shows
//   them); a list may hold numbers and booleans too, each shown as its text in quotes.
//   Properties keep the file's order. Namespaces and classes are matched without regard
//   to case; a namespace may be written with or without the local-machine prefix "\\.\"
//   and with '/' for '\'. The empty namespace of a query means "root\cimv2". Texts are
//   converted to the item code page (932) for the answer tree, whatever the system's ANSI
//   code page is. A class listed with no instances
//   answers a tree without instances; a class not listed answers null.
// BIOS-extension answer file:
//   { "requests": [ { "code": "0x80000000", "index": 0, "ok": true, "status": 1,
//                     "text": "..." }, ... ] }
//   code, index and status are numbers or "0x..." texts; a request not listed fails and
//   writes nothing. "ok" (default true) is what the request answers; "status" and "text",
//   each optional, are written into the caller's status word and text buffer (the text cut
//   to the buffer less one byte, before a double-byte character that would not fit whole,
//   and terminated) whether or not the request succeeds. A
//   request listed twice, or a member not named here, is an error.
//
// Loading replaces what was loaded before; a file with an error changes nothing, and the
// error names the file and what is wrong (for JSON syntax, the line and column).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CInfoItem;

class WmiAnswers {
 public:
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(const std::string& json, const std::string& origin, std::string* error);
  // A new answer tree (root, instances of kind 0x0400, properties 0x0800 / 0x1000), owned
  // by the caller, or null when the file has no such namespace and class.
  CInfoItem* Query(const std::string& nameSpace, const std::string& className) const;

  // The key a namespace and a class are filed under: the namespace without "\\.\" and
  // with '\' separators, both lower-cased, joined by a line feed.
  static std::string Key(const std::string& nameSpace, const std::string& className);

 private:
  struct Property {
    std::string name;   // ANSI
    std::string value;  // ANSI, as the tree shows it
    bool list = false;
  };
  using Instance = std::vector<Property>;
  struct Class {
    std::string name;  // ANSI, as the file writes it
    std::vector<Instance> instances;
  };
  std::map<std::string, Class> classes_;
};

class BiosExtAnswers {
 public:
  bool LoadFile(const std::string& path, std::string* error);
  bool LoadText(const std::string& json, const std::string& origin, std::string* error);
  // Serves one request as host entry 6 does.
  int32_t Request(uint32_t code, uint32_t index, uint32_t* status, char* text,
                  uint32_t length) const;

 private:
  struct Answer {
    bool ok = true;
    bool hasStatus = false;
    uint32_t status = 0;
    bool hasText = false;
    std::string text;  // ANSI
  };
  std::map<std::pair<uint32_t, uint32_t>, Answer> answers_;
};

// WMI of the running system (Windows: the WMI service through COM); null elsewhere or when
// the query fails. The tree has the same form as WmiAnswers::Query's.
CInfoItem* QueryLiveWmi(const std::string& nameSpace, const std::string& className);
