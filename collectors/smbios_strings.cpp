// String sets: GetNthString and the field conventions every SMBIOS collector follows.
#include "collectors/smbios.h"
#include "collectors/smbios_fields.h"
#include "frame/host_entries.h"

// Walks NUL-separated string sets and supplies the text helpers through which the collectors read
// structure fields and name tables. A null from GetNthString becomes an empty string in TableText.
const char* GetNthString(const char* set, int n) {
  const char* cursor = set;
  const char* candidate = set;
  int i = 0;
  // Two NULs together end the set: in A, NUL, B, NUL, NUL, n = 1 finds B and n = 2 answers null.
  while (cursor[0] != 0 || cursor[1] != 0) {
    if (i == n) return candidate;
    char c = *cursor++;
    if (c == 0) {
      candidate = cursor;
      ++i;
    }
  }
  return nullptr;
}

namespace smbios {

const uint8_t* GetStructure(uint8_t type) { return CallEntry1(type, 0); }

std::string StringField(const StructureView& s, size_t offset) {
  std::string text;
  s.String(offset, &text);
  return text;
}

std::string TrimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Fixed byte values, so the locale has no say.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') break;
    ++i;
  }
  return text.substr(i);
}

std::string TableText(const char* set, int n) {
  const char* text = GetNthString(set, n);
  return text ? std::string(text) : std::string();
}

}  // namespace smbios
