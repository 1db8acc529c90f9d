// String sets, byte blocks, centring, wildcard comparison and markup escaping.
#pragma once
#include <cstddef>
#include <cstdint>

// The start of the n-th (from 0) NUL-terminated string of a set that fills size bytes,
// or null when the set ends before it.
const char* GetNthStringBounded(const char* set, int n, size_t size);

// The first of the start positions 0 to positions - 1 at which length bytes of data equal
// the pattern, or null. positions - 1 + length bytes of data must be readable.
const uint8_t* FindBytes(const uint8_t* data, const uint8_t* pattern, size_t positions,
                         size_t length);

// The text after (79 - its length) / 2 blanks, copied into the buffer (cut to size - 1
// bytes); answers the length the buffer then holds (0 when nothing could be written).
int CenterText(const char* text, char* buffer, int size);

// 1 when the texts match, else 0: "." on either side matches any one byte, and a "*" at
// the end of either makes it a prefix comparison. An empty text matches nothing.
int MatchPattern(const char* a, const char* b);

// The text with & < > " ' as entities, bytes that are no character of the code page
// (controls, bytes that stand alone where only a lead byte could) as blanks, double-byte
// and single-byte characters kept. The buffer is filled with zeros first and always ends
// with a NUL; characters that would not fit whole are left out. Answers 1.
int EscapeMarkup(const char* text, char* buffer, int size);
