// The escape codec: a reversible shorthand for the first 19 well-known texts. Code i is
// "&", i as two upper-case hexadecimal digits, "#" (&00# to &12#).
#pragma once
#include <string>

// The source with every occurrence of the search text replaced, found left to right
// without overlap; a match never begins on the second byte of a double-byte character and
// a replacement is never searched again. An empty search text matches nothing: the answer
// is the source unchanged.
std::string ReplaceAll(std::string source, std::string search, std::string replacement);
// Replaces dictionary texts by their codes, entry 0 first, so the longest wording wins.
std::string EncodeKnownTexts(std::string text);
// Replaces every code &00# to &12# by its dictionary text, code 0 first.
std::string DecodeKnownTexts(std::string text);
