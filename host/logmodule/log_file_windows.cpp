// The log file's name in the ANSI code page, as fopen takes it.
#include "host/logmodule/log_file.h"
#include "tav/platform.h"

bool LogFilePath(char* buffer, size_t size) {
  const DWORD n = GetEnvironmentVariableA("TAVILON_LOG_FILE", buffer, static_cast<DWORD>(size));
  return n > 0 && n < size;
}
