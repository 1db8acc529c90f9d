// A block of bytes as a hexadecimal dump in a caller's text buffer: a header line with
// the column numbers, a separator line, then one line per 16 bytes with the address
// (counted from the start of the block, four digits or more), the bytes in two groups of
// eight and the bytes as characters. Every line starts with the prefix and ends with a
// line feed, or with a carriage return and a line feed.
#pragma once
#include <cstdint>

// Dumps count bytes from data + offset. The dump holds whole lines only, followed by a NUL:
// as many lines as fit in size bytes. Answers 0 when every byte was dumped, otherwise the
// exact size that holds the whole dump (0xFFFFFFFF when that is more), leaving the buffer
// untouched when not even the first data line fits (or, for count 0, the two header
// lines). header 0 leaves out the header and separator lines.
uint32_t FormatHexDumpEx(char* buffer, uint32_t size, const void* data, int32_t offset,
                         uint32_t count, int crlf, const char* prefix, int header);
// FormatHexDumpEx from data with the header lines.
uint32_t FormatHexDump(char* buffer, uint32_t size, const void* data, uint32_t count, int crlf,
                       const char* prefix);
