// tavilon-info's pages (--format html): one machine's tree, and a fleet's table whose rows
// open each machine's tree. Each page stands alone: its styles and script are inline and
// it fetches nothing (its content security policy forbids it). Texts are UTF-8 and escaped.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The text with &, <, >, " and ' as character references.
std::string HtmlEscape(const std::string& utf8);

// One machine's page, from the tree's JSON document (tavilon-info/tree/1): the items as
// nested sections that open and close, each with its name, key and value (a missing value
// marked as missing), a search field that filters the items as one types (its text may be
// given in the address as #q=TEXT), and a print layout.
std::string TreePage(const nlohmann::json& tree);

// A fleet's page: a table with a row per machine (the columns' texts), sortable by any
// column and filtered as one types (#q=TEXT), each row opening the machine's tree.
struct FleetPageMachine {
  std::vector<std::string> cells;  // UTF-8, one per column
  const std::string* tree;         // the tree's JSON document
};
std::string FleetPage(const std::vector<std::string>& columns,
                      const std::vector<FleetPageMachine>& machines);
