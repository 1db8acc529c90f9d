// Line wrapping for reports: cutting texts to a width without dividing a double-byte
// character, and laying out name-value lines. Lengths and widths are counted in bytes.
#pragma once
#include <string>
#include <vector>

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
