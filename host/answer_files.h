// Answer files for host entries 4 (WMI) and 6 (BIOS extension), both JSON (UTF-8).
//
// WMI answer file:
//   { "namespaces": { "<namespace>": { "<class>": [ { "<property>": <value>, ... }, ... ] } } }
//   A text value becomes a property node, a list of texts a list property whose value holds
//   the elements each in double quotes, separated by commas, null the property text "<null>";
//   a number or a boolean becomes its text. The empty namespace of a query means
//   "root\cimv2". Texts are converted to the ANSI code page for the answer tree.
// BIOS-extension answer file:
//   { "requests": [ { "code": "0x80000000", "index": 0, "ok": true, "status": 1,
//                     "text": "..." }, ... ] }
//   code, index and status are numbers or "0x..." texts; a request not listed fails.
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

 private:
  struct Property {
    std::string name;   // ANSI
    std::string value;  // ANSI, as the tree shows it
    bool list = false;
  };
  using Instance = std::vector<Property>;
  // key: lower-cased namespace + '\n' + lower-cased class
  std::map<std::string, std::vector<Instance>> classes_;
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
    bool ok = false;
    uint32_t status = 0;
    std::string text;  // ANSI
  };
  std::map<std::pair<uint32_t, uint32_t>, Answer> answers_;
};

// WMI of the running system (Windows: the WMI service through COM); null elsewhere or when
// the query fails. The tree has the same form as WmiAnswers::Query's.
CInfoItem* QueryLiveWmi(const std::string& nameSpace, const std::string& className);
