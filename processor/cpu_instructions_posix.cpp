// The processor instructions on a native build: x86 (64-bit or 32-bit) runs them; a
// processor architecture without CPUID answers family code 0 and has no time-stamp
// counter or timing loops.
#include "processor/cpu_instructions.h"

#if defined(__x86_64__) || defined(__i386__)

#include "processor/cpu_instructions_x86.inc"

#else

DWORD LiveCpuidFamilyCode() { return 0; }
void LiveCpuidExecute(DWORD, DWORD regs[4]) { regs[0] = regs[1] = regs[2] = regs[3] = 0; }
DWORD LiveTimeStampLow() { return 0; }
void LiveBitScanLoop() {}
void LiveNopLoop() {}

#endif
