// Builds SMBIOS structures and tables for tests, field by field, and serves them to the
// library through its entry 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

// A file in the dump form: a 32-bit entry point ("_SM_" with "_DMI_" at 0x10) at offset 0,
// its table address and length as given, then the table at 0x20. Checksums are not set.
inline std::vector<uint8_t> SmbiosDump32(const std::vector<uint8_t>& table, uint8_t major,
                                         uint8_t minor, uint32_t address = 0x20,
                                         uint32_t length = 0xFFFFFFFF) {
  if (length == 0xFFFFFFFF) length = static_cast<uint32_t>(table.size());
  std::vector<uint8_t> out(0x20 + table.size(), 0);
  for (size_t i = 0; i < table.size(); ++i) out[0x20 + i] = table[i];
  const char sm[] = "_SM_";
  const char dmi[] = "_DMI_";
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(sm[i]);
  for (int i = 0; i < 5; ++i) out[0x10 + static_cast<size_t>(i)] = static_cast<uint8_t>(dmi[i]);
  out[0x05] = 0x1F;
  out[0x06] = major;
  out[0x07] = minor;
  out[0x16] = static_cast<uint8_t>(length);
  out[0x17] = static_cast<uint8_t>(length >> 8);
  for (int i = 0; i < 4; ++i) out[0x18 + static_cast<size_t>(i)] = static_cast<uint8_t>(address >> (8 * i));
  return out;
}

// The same with a 64-bit entry point ("_SM3_"): maximum size at 0x0C, address at 0x10.
inline std::vector<uint8_t> SmbiosDump64(const std::vector<uint8_t>& table, uint8_t major,
                                         uint8_t minor, uint8_t docrev, uint64_t address = 0x20,
                                         uint32_t maxSize = 0xFFFFFFFF) {
  if (maxSize == 0xFFFFFFFF) maxSize = static_cast<uint32_t>(table.size());
  std::vector<uint8_t> out(0x20 + table.size(), 0);
  for (size_t i = 0; i < table.size(); ++i) out[0x20 + i] = table[i];
  const char sm3[] = "_SM3_";
  for (int i = 0; i < 5; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(sm3[i]);
  out[0x06] = 0x18;
  out[0x07] = major;
  out[0x08] = minor;
  out[0x09] = docrev;
  out[0x0A] = 1;
  for (int i = 0; i < 4; ++i) out[0x0C + static_cast<size_t>(i)] = static_cast<uint8_t>(maxSize >> (8 * i));
  for (int i = 0; i < 8; ++i) out[0x10 + static_cast<size_t>(i)] = static_cast<uint8_t>(address >> (8 * i));
  return out;
}
