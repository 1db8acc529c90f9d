// Builds SMBIOS structures and tables for tests, field by field, and serves them to the
// library through its entry 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One structure: a formatted area of the given length (zero-filled, header set), then its
// string set. Fields may be written at any offset; writing past the formatted area puts
// the bytes where the string set begins.
class SmbiosStructure {
 public:
  SmbiosStructure(uint8_t type, uint8_t length, uint16_t handle = 0)
      : area_(length < 4 ? 4 : length, 0) {
    area_[0] = type;
    area_[1] = length;
    area_[2] = static_cast<uint8_t>(handle);
    area_[3] = static_cast<uint8_t>(handle >> 8);
  }

  SmbiosStructure& Byte(size_t offset, uint8_t value) {
    if (offset >= area_.size()) area_.resize(offset + 1, 0);
    area_[offset] = value;
    return *this;
  }
  SmbiosStructure& Dword(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) Byte(offset + i, static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  SmbiosStructure& Fill(size_t offset, size_t count, uint8_t value) {
    for (size_t i = 0; i < count; ++i) Byte(offset + i, value);
    return *this;
  }
  // Adds the text to the string set and writes its number into the field.
  SmbiosStructure& String(size_t field, const std::string& text) {
    strings_.push_back(text);
    return Byte(field, static_cast<uint8_t>(strings_.size()));
  }
  // Adds a text to the set that no field names.
  SmbiosStructure& Extra(const std::string& text) {
    strings_.push_back(text);
    return *this;
  }

  // Formatted area, then every string with its NUL, then the closing NUL (two NULs for a
  // set without strings). Bytes written past the formatted area replace the first bytes
  // of the set.
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> set;
    for (const std::string& s : strings_) {
      set.insert(set.end(), s.begin(), s.end());
      set.push_back(0);
    }
    if (strings_.empty()) set.push_back(0);
    set.push_back(0);
    size_t length = area_[1] < 4 ? 4 : area_[1];
    std::vector<uint8_t> out(area_.begin(), area_.begin() + static_cast<std::ptrdiff_t>(length));
    out.insert(out.end(), set.begin(), set.end());
    for (size_t i = length; i < area_.size(); ++i) {
      if (i >= out.size()) out.resize(i + 1, 0);
      out[i] = area_[i];
    }
    return out;
  }

 private:
  std::vector<uint8_t> area_;
  std::vector<std::string> strings_;
};

// A table: structures one after the other.
inline std::vector<uint8_t> SmbiosTableBytes(const std::vector<SmbiosStructure>& structures) {
  std::vector<uint8_t> out;
  for (const SmbiosStructure& s : structures) {
    std::vector<uint8_t> b = s.Build();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}
