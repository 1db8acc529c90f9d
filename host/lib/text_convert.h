// Item texts are in one code page, the item code page: the plug-in's labels are Shift-JIS,
// and a host hands it texts and reads its texts in that code page whatever the system's
// ANSI code page is. Every conversion on the host side goes through these four.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "tav/platform.h"

constexpr UINT kItemCodePage = 932;

using WideText = std::basic_string<WCHAR>;

// "" for the empty text, for a text the calls cannot take and for one that does not
// convert; a character the item code page lacks becomes the system's default character.
std::string Utf8ToItemText(const std::string& utf8);
std::string ItemTextToUtf8(std::string_view text);
WideText ItemTextToWide(const std::string& text);
std::string WideToItemText(const WCHAR* text, size_t length);

// A name or text from an input (UTF-8) as a message shows it: control characters escaped
// as \xHH, cut after 60 bytes (at a character boundary) with "..." after it.
std::string ShownText(const std::string& utf8);
