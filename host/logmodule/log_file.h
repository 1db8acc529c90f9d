// Appending a log line to the file that TAVILON_LOG_FILE names (no variable: the line is
// dropped). Shared by the shipped log module and the test fixtures built like it. The
// module holds nothing but the C library, so that it unloads whole when it is released.
#pragma once
#include <cstddef>

// tag (may be null) and text, then a line feed.
void AppendLogLine(const char* tag, const char* text);

// The file's name as fopen takes it, in buffer; false without one (log_file_posix.cpp,
// log_file_windows.cpp).
bool LogFilePath(char* buffer, size_t size);
