// The log file's name in the ANSI code page, as fopen takes it.
#include <cstring>

#include "host/logmodule/log_file.h"
#include "tav/platform.h"

bool LogFilePath(char* buffer, size_t size) {
  // Read from the process's environment block rather than with GetEnvironmentVariableA:
  // Wine's cuts a value at as many bytes as it has characters (a Japanese name loses its
  // end), the block holds the whole text in the ANSI code page.
  static const char kName[] = "TAVILON_LOG_FILE=";
  const size_t nameLength = sizeof kName - 1;
  char* block = GetEnvironmentStringsA();
  if (!block) return false;
  bool found = false;
  for (const char* entry = block; *entry; entry += strlen(entry) + 1) {
    // Names are compared as Windows compares them, letters without regard to case. The name
    // is ASCII: an entry's lead byte never matches it, so no trail byte is ever compared.
    size_t i = 0;
    while (i < nameLength && entry[i] &&
           (entry[i] >= 'a' && entry[i] <= 'z' ? entry[i] - 'a' + 'A' : entry[i]) == kName[i])
      ++i;
    if (i < nameLength) continue;
    const char* value = entry + nameLength;
    const size_t length = strlen(value);
    found = length > 0 && length < size;
    if (found) memcpy(buffer, value, length + 1);
    break;
  }
  FreeEnvironmentStringsA(block);
  return found;
}
