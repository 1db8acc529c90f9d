// Conversions between UTF-8 and the ANSI code page (932), through the platform's own
// MultiByteToWideChar and WideCharToMultiByte.
#pragma once
#include <string>

std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
