// CPUID probing: the availability test, leaf execution, the processor signature and the
// vendor table.
//
// Every leaf read goes through one seam, a CpuidSource: by default the live instruction;
// a recorded dump (RecordedCpuid) or a test's own source takes its place.
#pragma once
#include <string>

#include "tav/platform.h"

class CpuidSource {
 public:
  virtual ~CpuidSource() = default;
  // The availability test's family code: 3 CPUID is implemented; 1 (386 class), 2 (486
  // without CPUID) and 0 (an architecture without CPUID) mean it is absent.
  virtual DWORD FamilyCode() = 0;
  // One leaf into regs: EAX, EBX, ECX, EDX. Asked only when FamilyCode() is 3.
  virtual void Execute(DWORD leaf, DWORD regs[4]) = 0;
};

// The live instruction.
CpuidSource& LiveCpuid();
// Makes `source` answer every CPUID read (nullptr: the live instruction again) and
// answers the source it replaces.
CpuidSource* SetCpuidSource(CpuidSource* source);
// The source in use.
CpuidSource& CurrentCpuid();

// Makes a source answer for the lifetime of the object, then the one before.
class ScopedCpuidSource {
 public:
  explicit ScopedCpuidSource(CpuidSource* source) : previous_(SetCpuidSource(source)) {}
  ~ScopedCpuidSource() { SetCpuidSource(previous_); }
  ScopedCpuidSource(const ScopedCpuidSource&) = delete;
  ScopedCpuidSource& operator=(const ScopedCpuidSource&) = delete;

 private:
  CpuidSource* previous_;
};

BOOL GetCPUIDMaxLeaf(DWORD* maxLeaf);
BOOL GetCPUIDLeafEAX(DWORD* value);
BOOL ExecuteCPUID(DWORD leaf, DWORD* eax, DWORD* ebx, DWORD* ecx, DWORD* edx);
// vendor: a buffer of at least 17 bytes, written with exactly 17.
BOOL GetProcessorSignature(WORD* type, WORD* family, WORD* model, WORD* stepping, char* vendor,
                           DWORD* features);
// text: a buffer of at least 17 bytes. Answers 0 with an empty text when CPUID is absent or
// the processor does not report extended leaf 0x80000002.
BOOL GetBrandStringHead(char* text);
// The 48-character brand string of leaves 0x80000002 to 0x80000004 up to its first zero
// byte; false (and "") when the processor does not report leaf 0x80000004.
bool GetBrandString(std::string* brand);

// Whether the processor reports `leaf`: a standard leaf up to leaf 0's EAX, an extended
// leaf (0x80000000 on) up to leaf 0x80000000's EAX when that lies in 0x80000000 to
// 0x8000FFFF. 0 without CPUID.
BOOL CPUIDHasLeaf(DWORD leaf);

// The time-stamp-counter flag of the feature flags.
const DWORD kFeatureTimeStampCounter = 0x10;

// The vendor table: identification (12 characters) and vendor text, in matching order.
struct CpuVendor {
  const char* id;
  const char* text;
};
extern const CpuVendor kCpuVendors[8];
const char kTransmetaExtendedId[] = "TransmetaCPU";

// The 12-character extended identification of leaf 0x80000000 (EBX, EDX, ECX, the order of
// leaf 0) into id (13 bytes); empty when the processor has no extended leaves.
void GetExtendedVendorId(char* id);
