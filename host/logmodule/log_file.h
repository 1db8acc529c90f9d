// Appending a log line to the file that TAVILON_LOG_FILE names (no variable: the line is
// dropped). Shared by the shipped log module and the test fixtures built like it.
#pragma once
#include <cstdio>

#include "tav/platform.h"

inline void AppendLogLine(const char* tag, const char* text) {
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
