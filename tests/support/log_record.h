// The log lines the host's core module receives, recorded in a temporary file, and the
// core module placed where the host looks for it.
#pragma once
#include <string>
#include <vector>

// Copies the fixture core module (PLOVCORE.DLL) beside the test program, where the log
// bridge finds it, for the object's life.
class PlacedCoreModule {
 public:
  PlacedCoreModule();
  ~PlacedCoreModule();
  PlacedCoreModule(const PlacedCoreModule&) = delete;
  PlacedCoreModule& operator=(const PlacedCoreModule&) = delete;

 private:
  std::string path_;
};

// Points TAVILON_LOG_FILE at a new temporary file for the object's life; after it the
// variable is unset and the file removed.
class LogRecord {
 public:
  explicit LogRecord(const std::string& stem);
  ~LogRecord();
  LogRecord(const LogRecord&) = delete;
  LogRecord& operator=(const LogRecord&) = delete;

  // The lines received since the last call, without the core module's tag; a line that
  // lacks the tag comes back with "?" in front.
  std::vector<std::string> Lines();

 private:
  std::string path_;
};
