// "tavilon-info file PATH...": what the file-information services say about each file (a
// folder stands for every file directly in it, in name order).
#pragma once
#include <string>
#include <vector>

class CommandOutput;

struct FileOptions {
  std::vector<std::string> paths;  // as given (ANSI code page)
  std::string format = "text";     // "text" or "json"
  bool compact = false;  // JSON on one line
};

// Writes the report of every file to out; `say` takes one line for standard error.
// Answers 0, or 2 when no path was given.
int RunFileCommand(const FileOptions& options, CommandOutput& out,
                   void (*say)(const std::string& line));

// The files the paths stand for: a folder by the files directly in it (no sub-folders),
// sorted by name; anything else as it stands.
std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& paths);
