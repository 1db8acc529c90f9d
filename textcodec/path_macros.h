// The $(...) path-macro language: folders of the system, the product's install path,
// registry values, environment variables and INI values stand in a text as macros.
//
// Texts are in the ANSI code page; every search steps over double-byte characters whole.
// What a registry or INI macro cannot read becomes "%NOTFOUND%".
#pragma once
#include <string>

// Expands one macro: the lowest row of the table that occurs anywhere, at its first
// occurrence. A text without a known macro, or whose macro lacks its closing parenthesis,
// is answered unchanged.
std::string ExpandFirstMacro(std::string text);
// Expands again and again until nothing changes, at most MacroRoundBound(text) times.
// complete, when given, tells whether the expansion ended because nothing changed (false:
// the bound ended it, a value feeding itself its own macro).
std::string ExpandMacros(std::string text, bool* complete = nullptr);
// The rounds a value that holds its own macro may take beside the macros of the text.
constexpr int kMaxMacroRounds = 256;
// The most rounds ExpandMacros takes for a text: kMaxMacroRounds and one for each "$(" of
// the text, so that every macro a text is given with expands.
size_t MacroRoundBound(const std::string& text);

// The text value "InstallPath" of HKLM\SOFTWARE\Veltran\Kelvoran, or the empty text.
std::string GetInstallPath();
