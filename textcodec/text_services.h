// Text services: a case-blind lookup in a list of texts.
#pragma once
#include <string>
#include <vector>

// 1 when an element equals the text regardless of case (the system's upper-casing, which
// also maps full-width letters), else 0.
int ContainsNoCase(std::string text, const std::vector<std::string>& list);

// The text as ContainsNoCase compares it (upper-cased by the system, character by
// character): two texts are equal regardless of case exactly when their keys are equal,
// so a set of keys answers ContainsNoCase for a long list at once.
std::string NoCaseKey(std::string text);
