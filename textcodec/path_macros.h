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
// Expands again and again until nothing changes, at most kMaxMacroRounds times.
std::string ExpandMacros(std::string text);
constexpr int kMaxMacroRounds = 256;

// The text value "InstallPath" of HKLM\SOFTWARE\Veltran\Kelvoran, or the empty text.
std::string GetInstallPath();
