// Processor naming: the vendor text, processor name and remark of the processor the CPUID
// seam answers for, by the makers' decision tables, refined by the level-2 cache
// descriptor, the brand index and the brand string, and overridable per processor through
// the registry key below.
#pragma once
#include <string>

#include "tav/platform.h"

// HKEY_LOCAL_MACHINE subkey whose string values replace the computed texts.
const char kProcessorOverrideKey[] = "SOFTWARE\\Veltran\\NOLDATA";

// The text of a level-2 cache descriptor (" 256KB L2 Cache", ...; "" for any other).
std::string GetL2CacheText(int descriptor);

// Writes the three texts into buffers of at least 512 bytes each; always answers 1.
BOOL GetProcessorName(char* vendorText, char* processorName, char* remark);

// The level-2 cache descriptor: the low byte of leaf 2's EDX, 0 when the processor does
// not report leaf 2.
DWORD GetL2CacheDescriptor();
