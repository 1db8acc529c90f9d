// The log file's name as the file calls take it: the process's own environment, in its
// own encoding.
#include <cstdio>
#include <cstdlib>

#include "host/logmodule/log_file.h"

void AppendLogLine(const char* tag, const char* text) {
  const char* path = getenv("TAVILON_LOG_FILE");
  if (!path || !*path) return;
  FILE* f = fopen(path, "ab");
  if (!f) return;
  if (tag) fputs(tag, f);
  fputs(text ? text : "", f);
  fputs("\n", f);
  fclose(f);
}
