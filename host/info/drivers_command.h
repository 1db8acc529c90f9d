// "tavilon-info drivers LIST [--image-path]": the items the driver report appends for the
// comma-separated list, under a root item, in the tree's forms.
#pragma once
#include <string>

class CommandOutput;

struct DriversOptions {
  std::string list;               // ANSI code page
  bool imagePath = false;         // entries are service image paths (otherwise file names)
  std::string format = "text";    // "text", "json" or "stored"
  int width = 80;
  bool compact = false;           // JSON on one line
};

// Writes the report to out (the stored form needs a file). Answers 0, or 1 when the output
// could not be written.
int RunDriversCommand(const DriversOptions& options, CommandOutput& out);
