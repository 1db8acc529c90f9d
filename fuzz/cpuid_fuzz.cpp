// Fuzzes the CPUID dump reader over arbitrary text and, for a dump it takes, runs the
// signature, naming and brand-string operations over the registers it answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "processor/cpuid.h"
#include "processor/processor_name.h"
#include "processor/recorded_cpuid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordedCpuid cpu;
  std::string error;
  if (!cpu.Parse(reinterpret_cast<const char*>(data), size, &error)) {
    if (error.compare(0, 5, "line ") != 0) abort();
    return 0;
  }
  if (cpu.LeafCount() > size / 9 + 1) abort();  // every leaf line has five fields
  ScopedCpuidSource use(&cpu);
  WORD type, family, model, stepping;
  char vendor[17];
  DWORD features;
  if (GetProcessorSignature(&type, &family, &model, &stepping, vendor, &features) != 1) abort();
  if (family == 0 || family > 15 || type > 3) abort();
  char texts[3][512];
  if (GetProcessorName(texts[0], texts[1], texts[2]) != 1) abort();
  for (const char* t : texts) {
    if (memchr(t, 0, 512) == nullptr) abort();
  }
  char head[17];
  GetBrandStringHead(head);
  if (head[16] != 0) abort();
  return 0;
}
