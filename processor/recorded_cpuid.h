// A recorded CPUID dump as a CpuidSource: `#` comment lines, then one line per leaf,
// `LEAF EAX EBX ECX EDX` in hexadecimal (up to 8 digits each, separated by blanks or
// tabs). A leaf the dump does not hold answers zeros; when a leaf occurs twice the first
// line counts (what the first execution answered).
#pragma once
#include <cstddef>
#include <array>
#include <map>
#include <string>

#include "processor/cpuid.h"

class RecordedCpuid : public CpuidSource {
 public:
  RecordedCpuid() = default;

  // Reads the dump text; false with error ("line N: what is wrong") when a line is not a
  // comment, blank or a leaf line. Leaves read before are replaced.
  bool Parse(const char* data, size_t size, std::string* error);
  bool Parse(const std::string& text, std::string* error) {
    return Parse(text.data(), text.size(), error);
  }

  // A recording of a processor without CPUID answers this code (1, 2 or 0); 3 by default.
  void SetFamilyCode(DWORD code) { familyCode_ = code; }
  // Adds or replaces one leaf.
  void SetLeaf(DWORD leaf, DWORD eax, DWORD ebx, DWORD ecx, DWORD edx);

  DWORD FamilyCode() override { return familyCode_; }
  void Execute(DWORD leaf, DWORD regs[4]) override;

  size_t LeafCount() const { return leaves_.size(); }

 private:
  std::map<DWORD, std::array<DWORD, 4>> leaves_;
  DWORD familyCode_ = 3;
};
