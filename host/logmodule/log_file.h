// Appending a log line to the file that TAVILON_LOG_FILE names (no variable: the line is
// dropped). Shared by the shipped log module and the test fixtures built like it. The
// module holds nothing but the C library, so that it unloads whole when it is released.
#pragma once

// tag (may be null) and text, then a line feed.
void AppendLogLine(const char* tag, const char* text);
