// "tavilon-info model": the machine model that c:\qjuty\model.rdx names, looked up in
// c:\qjuty\hdid.dat or in the built-in table.
#pragma once
#include <ostream>
#include <string>

struct ModelOptions {
  std::string format = "text";  // "text" or "json"
  bool compact = false;  // JSON on one line
};

// Writes the lookup's result to out (text lines in UTF-8, or JSON {"found", "key",
// "product_name", "model_number", "remark"}). Answers 0; 1 when there is no model key
// (the key file is missing, unreadable or empty), said on err.
int RunModelCommand(const ModelOptions& options, std::ostream& out, std::ostream& err);
