// Small JSON helpers of tavilon-info: quoting UTF-8 texts, writing an item tree.
#pragma once
#include <string>
#include <string_view>

class CInfoItem;

// The text as a JSON string literal, quotes included. Control characters are escaped;
// every other byte is copied, so a UTF-8 text stays UTF-8.
std::string JsonQuote(const std::string& utf8);
// The same, appended to out.
void AppendJsonQuoted(std::string& out, const std::string& utf8);

// The tree as JSON: each item an object with "name", "value", "attributes" (the attribute
// word as a number) and "children" (an array), two blanks of indentation per level, a
// line feed at the end. toUtf8 converts the items' texts. Walks without recursion.
std::string TreeToJson(const CInfoItem& root, std::string (*toUtf8)(std::string_view));
