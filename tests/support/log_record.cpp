/*
 * Ties a module copy and a log file to object lifetimes: constructors place the module or set the
 * variable, and destructors undo it. Lines reads the log and strips the tag.
 */
#include "tests/support/log_record.h"

#include "tests/support/test_files.h"

PlacedCoreModule::PlacedCoreModule() : path_(JoinPath(ProgramFolder(), "PLOVCORE.DLL")) {
  std::string from = JoinPath(JoinPath(JoinPath(ProgramFolder(), ".."), "fixtures"), "core");
  CopyFileTo(JoinPath(from, "PLOVCORE.DLL"), path_);
}

PlacedCoreModule::~PlacedCoreModule() { RemovePath(path_); }

LogRecord::LogRecord(const std::string& stem) : path_(TempPath(stem)) {
  SetEnv("TAVILON_LOG_FILE", path_);
}

LogRecord::~LogRecord() {
  UnsetEnv("TAVILON_LOG_FILE");
  RemovePath(path_);
}

std::vector<std::string> LogRecord::Lines() {
  std::vector<std::string> lines;
  const std::string tag = "PLOVCORE.DLL PLOVOutputLogDebug: ";
  for (const std::string& l : SplitLines(ReadFileBytes(path_)))
    lines.push_back(l.compare(0, tag.size(), tag) == 0 ? l.substr(tag.size()) : "?" + l);
  // Removing the file is what limits the next call to lines written after this one.
  RemovePath(path_);
  return lines;
}
