// The registry export of capture folders.
#include "host/lib/reg_export.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/lib/text_convert.h"
#include "tav/platform.h"

namespace {

// ---- registry export ---------------------------------------------------------------------
// The file is REGEDIT4, in the ANSI code page (932), which the reader widens whole before
// it reads the lines. A text is written in quotes only when that gives back its bytes:
// it is quoted character by character (a trail byte 0x5C is part of its character, not a
// backslash to escape), holds no line break, does not end in a lone lead byte, and its
// bytes survive the code page conversion. Anything else is written in hex form.

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

// Whether the bytes come back unchanged from the conversion the reader applies.
bool SurvivesCodePage(const std::string& text) {
  if (text.empty()) return true;
  const WideText wide = ItemTextToWide(text);
  return WideToItemText(wide.data(), wide.size()) == text;
}

// The text in double quotes with '\' and '"' escaped, stepping over double-byte
// characters whole; false when a quoted text cannot hold it.
bool RegQuoted(const std::string& text, std::string* out) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0 || c == '\r' || c == '\n') return false;
    if (IsLeadByte(c)) {
      if (i + 1 >= text.size()) return false;  // a lone lead byte at the end
      quoted += text[i];
      quoted += text[++i];
      continue;
    }
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += static_cast<char>(c);
  }
  if (!SurvivesCodePage(text)) return false;
  *out = quoted + "\"";
  return true;
}

// A key name that a key line can hold as it is: not empty, no line break, no backslash
// of its own (a trail byte 0x5C is part of its character), bytes the code page gives back.
bool KeyNameFits(const std::string& name) {
  if (name.empty() || !SurvivesCodePage(name)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(c) && i + 1 < name.size()) {
      ++i;
    } else if (c == 0 || c == '\r' || c == '\n' || c == '\\') {
      return false;
    }
  }
  return true;
}

std::string RegHex(const uint8_t* data, size_t size, const std::string& prefix) {
  std::string out = prefix;
  size_t lineLength = prefix.size();
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    snprintf(byte, sizeof byte, "%02x", data[i]);
    out += byte;
    lineLength += 2;
    if (i + 1 < size) {
      out += ',';
      ++lineLength;
      if (lineLength > 76) {
        out += "\\\r\n  ";
        lineLength = 2;
      }
    }
  }
  return out;
}

}  // namespace

std::string RegValueLine(const std::string& name, uint32_t type, const uint8_t* bytes,
                         size_t size) {
  std::string line;
  if (name.empty()) {
    line = "@=";
  } else {
    std::string quoted;
    if (!RegQuoted(name, &quoted)) return std::string();
    line = quoted + "=";
  }
  // A text is written in quotes when it is exactly the quoted text and its one NUL, which
  // is what the reader makes of it.
  if (type == REG_SZ && size > 0 && bytes[size - 1] == 0) {
    std::string quoted;
    if (RegQuoted(std::string(reinterpret_cast<const char*>(bytes), size - 1), &quoted))
      return line + quoted;
  }
  if (type == REG_DWORD && size == 4) {
    char text[16];
    uint32_t v = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(v));
    return line + text;
  }
  char prefix[24];
  if (type == REG_BINARY) {
    snprintf(prefix, sizeof prefix, "hex:");
  } else {
    snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
  }
  // The prefix counts from the start of the line for the wrapping.
  return RegHex(bytes, size, line + prefix);
}

namespace {

// Values of one open key, in enumeration order; the names of values that cannot be
// written go to skipped.
std::string RegKeyValues(HKEY key, const std::string& path, std::vector<std::string>* skipped) {
  std::string out;
  std::vector<uint8_t> data(4096);
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    DWORD dataSize = static_cast<DWORD>(data.size());
    LSTATUS rc = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data.data(),
                               &dataSize);
    if (rc == ERROR_MORE_DATA && dataSize > data.size() && dataSize <= (1u << 24)) {
      data.resize(dataSize);
      nameSize = sizeof name;
      dataSize = static_cast<DWORD>(data.size());
      rc = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data.data(), &dataSize);
    }
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || dataSize > data.size()) {
      if (skipped) skipped->push_back(path + ": value " + std::to_string(index) + " cannot be read");
      continue;
    }
    const std::string valueName(name, nameSize);
    const std::string line = RegValueLine(valueName, type, data.data(), dataSize);
    if (line.empty()) {
      if (skipped) skipped->push_back(path + ": a value name a registry file cannot hold");
      continue;
    }
    out += line + "\r\n";
  }
  return out;
}

}  // namespace

std::string ExportRegistryKey(const std::string& subKey, std::vector<std::string>* skipped) {
  std::string out;
  // Depth first, each key before the keys below it. The stack holds paths, not handles,
  // so no more than one key is open at a time. Every name taken is one that a key line
  // holds and that opens a key one level further down, so the walk ends.
  std::vector<std::string> pending{subKey};
  while (!pending.empty()) {
    std::string path = pending.back();
    pending.pop_back();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      continue;
    out += "[HKEY_LOCAL_MACHINE\\" + path + "]\r\n" + RegKeyValues(key, path, skipped) + "\r\n";
    std::vector<std::string> subKeys;
    for (DWORD index = 0;; ++index) {
      char name[256];
      DWORD nameSize = sizeof name;
      LSTATUS rc =
          RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS) continue;
      const std::string child(name, nameSize);
      if (!KeyNameFits(child)) {
        if (skipped) skipped->push_back(path + ": a subkey name a registry file cannot hold");
        continue;
      }
      subKeys.push_back(path + "\\" + child);
    }
    RegCloseKey(key);
    for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) pending.push_back(*it);
  }
  if (out.empty()) return out;
  return "REGEDIT4\r\n\r\n" + out;
}

