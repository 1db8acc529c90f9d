// The processor instructions behind the live CPUID and clock seams, emitted for the
// build's processor (cpu_instructions_posix.cpp, cpu_instructions_windows.cpp).
#pragma once
#include "tav/platform.h"

// The availability test: toggles the alignment-check flag (EFLAGS bit 18) and then the ID
// flag (bit 21), each restored before the next instruction. Answers the family code: 1 the
// alignment-check flag is fixed (386 class), 2 the ID flag is fixed (486 without CPUID),
// 3 CPUID is implemented, 0 a processor architecture without CPUID.
DWORD LiveCpuidFamilyCode();
// Executes CPUID leaf `leaf` (ECX not set) into regs: EAX, EBX, ECX, EDX. Only after the
// availability test answered 3.
void LiveCpuidExecute(DWORD leaf, DWORD regs[4]);
// The low 32 bits of the time-stamp counter (0 without one).
DWORD LiveTimeStampLow();
// The bit-scan loop: 4000 passes of BSF on 0x80000000, a 16-bit decrement and a jump.
void LiveBitScanLoop();
// The nested loop: 4000 outer passes (16-bit counter) of 44 inner NOP passes (32-bit).
void LiveNopLoop();
