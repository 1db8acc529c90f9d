// Text services for reports: cutting texts to a width without dividing a double-byte
// character, laying out name-value lines, a case-blind list lookup, string-table texts,
// and the copy of an item tree. Lengths and widths are counted in bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CInfoItem;

// Empties the list and cuts the text into pieces of at most width - 1 bytes; the character
// that does not fit begins the next piece. Answers the number of pieces (0 for an empty
// text). A width too small for a character (below 2, or below 3 for a double-byte one)
// gives that character a piece of its own.
int SplitByWidth(std::vector<std::string>& list, std::string text, int width);

// Appends the lines of a name and its value: "name: part", then "pad: part" for every
// further part of the value, pad being as many blanks as the name has bytes (at most 60),
// every part at most width - pad - 3 bytes. A name of width bytes or more is cut first and
// all its pieces but the last become lines of their own. A CR LF in the value shows as
// backslash and n; with escapes on, backslash n breaks the line and a doubled backslash
// stands for one. A part too small for a character gets that character alone.
void FormatNameValueLines(std::vector<std::string>& list, std::string value, std::string name,
                          int width, int escapes);

// 1 when an element equals the text regardless of case (the system's upper-casing, which
// also maps full-width letters), else 0.
int ContainsNoCase(std::string text, const std::vector<std::string>& list);

// The text of the id in the library's string table, or "" when it has none.
std::string LoadStringTableText(uint32_t id);

// A deep copy owned by the caller (null for null). An item with no name, no value and
// exactly one child is not copied itself: its child's copy stands in its place. Names and
// values are cut to 1023 bytes. Works without recursion at any depth.
CInfoItem* CopyItemTree(const CInfoItem* item);
