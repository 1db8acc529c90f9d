// "tavilon-info os" and "tavilon-info expand TEXT...": the operating-system queries and
// the path macros as the library answers them here (or, with --machine and --registry on
// Linux, as they answered on a captured machine).
#pragma once
#include <ostream>
#include <string>
#include <vector>

struct OsCommandOptions {
  std::string format;  // "text" or "json"
  bool compact = false;  // JSON on one line
};

// Writes the version numbers, every predicate by its function name, the folders and the
// install path. Text comes in the ANSI code page, JSON in UTF-8. Answers the exit status.
int RunOsCommand(const OsCommandOptions& options, std::ostream& out, std::ostream& err);

struct ExpandCommandOptions {
  std::string format;              // "text" or "json"
  bool compact = false;  // JSON on one line
  std::vector<std::string> texts;  // in the ANSI code page
};

// One expansion per line (text, ANSI code page), or a JSON array of {"text", "expanded"}
// in UTF-8. Answers the exit status: 1 (said on err, nothing on out) when the round
// bound stopped the expansion of a text.
int RunExpandCommand(const ExpandCommandOptions& options, std::ostream& out, std::ostream& err);
