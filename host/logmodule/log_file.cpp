/*
 * Appends one line per call, opening and closing the file each time around it.
 */
#include "host/logmodule/log_file.h"

#include <cstdio>

void AppendLogLine(const char* tag, const char* text) {
  char path[1024];
  if (!LogFilePath(path, sizeof path)) return;
  FILE* f = fopen(path, "ab");
  if (!f) return;
  if (tag) fputs(tag, f);
  fputs(text ? text : "", f);
  fputs("\n", f);
  fclose(f);
}
