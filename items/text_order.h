// The order of item texts: character by character under the ANSI code page, a double-byte
// character counting as lead * 256 + trail, so every double-byte character sorts after
// every single-byte one; a text that ends first sorts first.
#pragma once
#include <string>
#include <string_view>

// Below 0, 0 or above 0 as a sorts before, with or after b. A NUL byte ends a text, and
// a lead byte with nothing after it counts as the end too.
int CompareItemText(std::string_view a, std::string_view b);

// An upper-case copy under the ANSI code page: a to z become A to Z, each double-byte
// character goes through the system's upper-case mapping (a full-width small letter
// becomes the full-width capital); every other character stays.
std::string UpperCaseItemText(std::string_view text);
