// The five exports of the plug-in, under undecorated names, all with the C calling
// convention (__cdecl on 32-bit Windows). Hosts include this to type GetProcAddress.
#pragma once
#include <cstdint>

#include "frame/host_entries.h"

class CInfoItem;

extern "C" {
typedef int32_t(TAV_CDECL* StartDLLFn)();
typedef void(TAV_CDECL* StopDLLFn)();
typedef const char*(TAV_CDECL* GetExtDLLVersionFn)();
typedef int32_t(TAV_CDECL* SetCTEntryPointFn)(HostEntry1, HostEntry2, HostEntry3, HostEntry4,
                                              HostEntry5, HostEntry6);
typedef CInfoItem*(TAV_CDECL* GetComputerInfoFn)();
}
