// The process's own texts (environment, file names) are UTF-8; the A calls speak the ANSI
// code page (932). These convert between the two as Windows converts for its A calls.
#pragma once
#include <string>

std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
