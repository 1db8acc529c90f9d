// The log file's name from the process's own environment, in its own encoding.
#include <cstdlib>
#include <cstring>

#include "host/logmodule/log_file.h"

bool LogFilePath(char* buffer, size_t size) {
  const char* path = getenv("TAVILON_LOG_FILE");
  if (!path || !*path) return false;
  const size_t n = strlen(path);
  if (n >= size) return false;
  memcpy(buffer, path, n + 1);
  return true;
}
