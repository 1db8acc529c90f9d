// The bridge to the host product's debug log.
#pragma once
#include <cstdint>

// Hands the line to "PLOVOutputLogDebug" of PLOVCORE.DLL, or, when that module cannot be
// loaded, to "OutputLogDebug" of TXRCHECK.EXE. Non-zero when a module was loaded and
// released again, 0 when neither could be loaded.
int LogDebug(const char* text);
// Forwards the value to "MessageLog" of TXRCHECK.EXE; answers as LogDebug.
int LogMessage(uint32_t value);
