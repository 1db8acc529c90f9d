// The processor instructions on Windows: the build targets 32-bit x86.
#include "processor/cpu_instructions.h"

#include "processor/cpu_instructions_x86.inc"
