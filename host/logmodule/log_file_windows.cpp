// The log file's name in the ANSI code page, as fopen takes it.
#include <cstdio>

#include "host/logmodule/log_file.h"
#include "tav/platform.h"

void AppendLogLine(const char* tag, const char* text) {
  char path[1024];
  DWORD n = GetEnvironmentVariableA("TAVILON_LOG_FILE", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  FILE* f = fopen(path, "ab");
  if (!f) return;
  if (tag) fputs(tag, f);
  fputs(text ? text : "", f);
  fputs("\n", f);
  fclose(f);
}
