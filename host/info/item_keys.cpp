#include "host/info/item_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "items/labels.h"
#include "resources/item_key_row.h"

namespace {

// The table by the name each row matches: its label's text or its English name, both in
// code page 932 (an English name is ASCII, the same bytes).
const std::map<std::string, const ItemKeyRow*, std::less<>>& RowsByName() {
  static const std::map<std::string, const ItemKeyRow*, std::less<>> rows = [] {
    std::map<std::string, const ItemKeyRow*, std::less<>> made;
    for (int i = 0; i < kItemKeyRows_count; ++i) {
      const ItemKeyRow& row = kItemKeyRows[i];
      made.emplace(row.label != 0 ? LabelText(row.label) : std::string(row.english), &row);
    }
    return made;
  }();
  return rows;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of text[at, at + count) as a number, or -1 when one is no digit.
int Digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return -1;
  int n = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

std::string IsoDate(int year, int month, int day) {
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    return std::string();
  char out[32];
  snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  return out;
}

// "MM/DD/YYYY" and "MM/DD/YY" (the BIOS date; a two-digit year is of the 1900s) or
// "YYYY/MM/DD" (the lease), each with nothing after it.
std::string DateText(std::string_view v) {
  if (v.size() == 10 && v[2] == '/' && v[5] == '/')
    return IsoDate(Digits(v, 6, 4), Digits(v, 0, 2), Digits(v, 3, 2));
  if (v.size() == 8 && v[2] == '/' && v[5] == '/') {
    const int year = Digits(v, 6, 2);
    return IsoDate(year < 0 ? -1 : 1900 + year, Digits(v, 0, 2), Digits(v, 3, 2));
  }
  if (v.size() == 10 && v[4] == '/' && v[7] == '/')
    return IsoDate(Digits(v, 0, 4), Digits(v, 5, 2), Digits(v, 8, 2));
  return std::string();
}

// "YYYY/MM/DD HH:MM:SS" (a file's last write, local time) in ISO 8601 with the offset.
std::string DateTimeText(std::string_view v) {
  if (v.size() != 19 || v[10] != ' ' || v[13] != ':' || v[16] != ':') return std::string();
  const std::string date = DateText(v.substr(0, 10));
  const int h = Digits(v, 11, 2), m = Digits(v, 14, 2), s = Digits(v, 17, 2);
  if (date.empty() || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 60)
    return std::string();
  return IsoLocalTime(Digits(v, 0, 4), Digits(v, 5, 2), Digits(v, 8, 2), h, m, s);
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The UUID item's 16 bytes ("4C 56 ... E6 ", each byte two digits and a blank) as
// 8-4-4-4-12 lower-case digits, the first three fields in little-endian order as SMBIOS
// 2.6 and later store them.
std::string UuidText(std::string_view v) {
  if (v.size() != 48) return std::string();
  uint8_t bytes[16];
  for (size_t i = 0; i < 16; ++i) {
    const int hi = HexDigit(v[i * 3]), lo = HexDigit(v[i * 3 + 1]);
    if (hi < 0 || lo < 0 || v[i * 3 + 2] != ' ') return std::string();
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    char pair[3];
    snprintf(pair, sizeof pair, "%02x", bytes[order[i]]);
    out += pair;
  }
  return out;
}

// "N KB" (the BIOS ROM) or "N Byte(s)" (a driver file) as bytes; false for anything else.
bool SizeBytes(std::string_view v, uint64_t* bytes) {
  size_t digits = 0;
  while (digits < v.size() && digits < 12 && IsDigit(v[digits])) ++digits;
  if (digits == 0) return false;
  uint64_t n = 0;
  for (size_t i = 0; i < digits; ++i) n = n * 10 + static_cast<uint64_t>(v[i] - '0');
  const std::string_view unit = v.substr(digits);
  if (unit == " KB") {
    *bytes = n * 1024;
    return true;
  }
  if (unit == " Byte(s)") {
    *bytes = n;
    return true;
  }
  return false;
}

}  // namespace

std::string IsoLocalTime(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
           minute, second);
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  const std::tm* utcPart = t == static_cast<std::time_t>(-1) ? nullptr : std::gmtime(&t);
  if (!utcPart) return text;
  const std::tm utc = *utcPart;
  // The offset from the two readings of one instant: a day apart at most.
  int days = local.tm_yday - utc.tm_yday;
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  const int minutes =
      days * 1440 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
  const int size = static_cast<int>(strlen(text));
  snprintf(text + size, sizeof text - size, "%c%02d:%02d", minutes < 0 ? '-' : '+',
           std::abs(minutes) / 60, std::abs(minutes) % 60);
  return text;
}

const ItemKeyRow* FindItemKey(std::string_view name) {
  const auto& rows = RowsByName();
  const auto found = rows.find(name);
  return found == rows.end() ? nullptr : found->second;
}

std::vector<std::string> ItemKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kItemKeyRows_count; ++i) {
    bool seen = false;
    for (const std::string& k : keys) seen = seen || k == kItemKeyRows[i].key;
    if (!seen) keys.push_back(kItemKeyRows[i].key);
  }
  return keys;
}

MissingValue ClassifyMissing(std::string_view value) {
  static const std::string unavailable = LabelText(kLabelNotObtained);
  static const std::string notSet = LabelText(kLabelNotSet);
  if (value == unavailable) return MissingValue::kUnavailable;
  if (value == notSet) return MissingValue::kNotSet;
  return MissingValue::kNone;
}

const char* MissingName(MissingValue missing) {
  switch (missing) {
    case MissingValue::kUnavailable: return "unavailable";
    case MissingValue::kNotSet: return "not_set";
    case MissingValue::kNone: break;
  }
  return "";
}

NormalizedValue NormalizeValue(std::string_view key, std::string_view value) {
  NormalizedValue out;
  if (key == "uuid") {
    out.text = UuidText(value);
  } else if (key == "date" || key == "lease_expiry") {
    out.text = DateText(value);
  } else if (key == "last_write") {
    out.text = DateTimeText(value);
  } else if (key == "size") {
    if (SizeBytes(value, &out.number)) out.kind = NormalizedValue::kNumber;
    return out;
  }
  if (!out.text.empty()) out.kind = NormalizedValue::kText;
  return out;
}
