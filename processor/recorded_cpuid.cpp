/*
 * Turns the text of a CPUID dump into a map from leaf number to four register values and answers
 * queries from that map. Parse collects into a local map and hands it over only after the last
 * line has passed, so a failed Parse leaves the earlier leaves in force. SetLeaf changes the same
 * map directly, and Execute only reads it.
 */
#include "processor/recorded_cpuid.h"

#include <cstdio>

namespace {

// The carriage return counts as a blank because Parse cuts lines at the line feed alone, so CR LF
// dumps read the same.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void RecordedCpuid::SetLeaf(DWORD leaf, DWORD eax, DWORD ebx, DWORD ecx, DWORD edx) {
  leaves_[leaf] = {eax, ebx, ecx, edx};
}

bool RecordedCpuid::Parse(const char* data, size_t size, std::string* error) {
  std::map<DWORD, std::array<DWORD, 4>> read;
  size_t pos = 0;
  unsigned long lineNumber = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && data[end] != '\n') ++end;
    ++lineNumber;
    size_t p = pos;
    while (p < end && IsBlank(data[p])) ++p;
    if (p < end && data[p] != '#') {
      DWORD fields[5] = {};
      int count = 0;
      const char* problem = nullptr;
      while (p < end && !problem) {
        // Checked before a sixth field is stored, so the index never passes the end of fields.
        if (count == 5) {
          problem = "more than five fields";
          break;
        }
        DWORD value = 0;
        int digits = 0;
        while (p < end && !IsBlank(data[p])) {
          const int d = HexDigit(data[p]);
          if (d < 0) {
            problem = "a field that is not hexadecimal";
            break;
          }
          // Eight digits fill 32 bits; leading zeros count too, so 000000001 is refused.
          if (++digits > 8) {
            problem = "a field of more than 8 hexadecimal digits";
            break;
          }
          value = (value << 4) | static_cast<DWORD>(d);
          ++p;
        }
        if (problem) break;
        fields[count++] = value;
        while (p < end && IsBlank(data[p])) ++p;
      }
      if (!problem && count != 5) problem = "fewer than five fields";
      if (problem) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + problem;
        return false;
      }
      // emplace keeps the first line of a leaf.
      read.emplace(fields[0], std::array<DWORD, 4>{fields[1], fields[2], fields[3], fields[4]});
    }
    // Without a closing line feed this gives size + 1, which ends the loop.
    pos = end + 1;
  }
  leaves_ = std::move(read);
  return true;
}

void RecordedCpuid::Execute(DWORD leaf, DWORD regs[4]) {
  const auto found = leaves_.find(leaf);
  for (int i = 0; i < 4; ++i) regs[i] = found != leaves_.end() ? found->second[i] : 0;
}
