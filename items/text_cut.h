// Cutting a text of the ANSI code page at a byte count without splitting a double-byte
// character.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The length of the longest start of text[0, size) of at most limit bytes that ends on a
// character boundary: a cut that would fall between a lead byte and its trail byte falls
// before the lead byte. The text is walked from its start, since a trail byte can have
// the value of a lead byte. A lead byte that ends the text is a character of its own.
size_t CharacterCut(const char* text, size_t size, size_t limit);
size_t CharacterCut(std::string_view text, size_t limit);

// The text cut so, as a new string.
std::string CutBeforeCharacter(std::string_view text, size_t limit);
