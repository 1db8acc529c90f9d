// What tavilon-info adds to each item of a tree: the label its name came from, its key
// (resources/item_keys.txt), whether its value is one of the library's texts for missing
// data, and the standard form of a value that other tools print.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ItemKeyRow;

// The row of an item's name (code page 932 bytes, as the item holds it), or null when the
// name is none of the table's (a file name of the driver report, an answer's own text).
const ItemKeyRow* FindItemKey(std::string_view name);
// Every key of the table once, in the table's order.
std::vector<std::string> ItemKeys();

enum class MissingValue { kNone, kUnavailable, kNotSet };
// Whether the value (code page 932) is the library's "could not be obtained" or "not set".
MissingValue ClassifyMissing(std::string_view value);
// "unavailable", "not_set" or "".
const char* MissingName(MissingValue missing);

// The standard form of a value of the key: a text (UUID, ISO 8601 date) or a number
// (a size in bytes).
struct NormalizedValue {
  enum Kind { kNone, kText, kNumber } kind = kNone;
  std::string text;  // ASCII
  uint64_t number = 0;
};
// value is the item's value in code page 932; every form read from it is ASCII.
NormalizedValue NormalizeValue(std::string_view key, std::string_view value);

// A local date and time as ISO 8601 with the local offset at that time
// ("2024-04-18T09:30:00+09:00"); without the offset when the C library cannot place it.
std::string IsoLocalTime(int year, int month, int day, int hour, int minute, int second);
