// The system modules the layer itself provides: found by name as Windows finds its own
// modules (any letter case, ".DLL" implied, a path too when its last name is the module's),
// they are always loaded and hand out the layer's functions of that module. Other system
// modules (user32, msimg32, ...) are not there.
#pragma once
#include "tav/win/types.h"

// The module's handle, or null when the layer does not provide a module of that name.
HMODULE FindSystemModule(const char* name);
bool IsSystemModule(HMODULE module);
// The function of a provided module, or null.
FARPROC SystemModuleFunction(HMODULE module, const char* name);
// The module's file name in the system folder ("KERNEL32.DLL").
const char* SystemModuleName(HMODULE module);
