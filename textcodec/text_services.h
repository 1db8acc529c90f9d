// Text services: a case-blind lookup in a list of texts.
#pragma once
#include <string>
#include <vector>

// 1 when an element equals the text regardless of case (the system's upper-casing, which
// also maps full-width letters), else 0.
int ContainsNoCase(std::string text, const std::vector<std::string>& list);
