// The six service entry points that the host hands over with SetCTEntryPoint. The host
// side compiles this header too, so a host cannot disagree with the library about them.
// Pointer-sized values have the platform's width: 32 bits in the Windows DLL.
#pragma once
#include <cstdint>
#include <string>

#include "tav/platform.h"

class CInfoItem;

extern "C" {
// SMBIOS structure of the type, by instance number; null when there is none.
typedef const uint8_t*(TAV_CDECL* HostEntry1)(uint8_t type, int32_t instance);
typedef int32_t(TAV_CDECL* HostEntry2)(uint16_t value);
typedef int32_t(TAV_CDECL* HostEntry3)(uint32_t* first, uint32_t* second);
// WMI query: the root of a new answer tree that the caller destroys, or null.
typedef CInfoItem*(TAV_CDECL* HostEntry4)(const char* nameSpace, const char* className,
                                          int32_t number);
typedef int32_t(TAV_CDECL* HostEntry5)(uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                       uint32_t e);
// BIOS-extension and machine-name request; non-zero for success.
typedef int32_t(TAV_CDECL* HostEntry6)(uint32_t code, uint32_t index, uint32_t* status,
                                       char* text, uint32_t length);
}

struct HostEntryTable {
  HostEntry1 entry1 = nullptr;
  HostEntry2 entry2 = nullptr;
  HostEntry3 entry3 = nullptr;
  HostEntry4 entry4 = nullptr;
  HostEntry5 entry5 = nullptr;
  HostEntry6 entry6 = nullptr;
};

// The library's table. SetCTEntryPoint fills it; nothing else writes it.
HostEntryTable& HostEntries();

// The guards: an absent entry answers 0 or null and does nothing else.
const uint8_t* CallEntry1(uint8_t type, int32_t instance);
int32_t CallEntry2(uint16_t value);
int32_t CallEntry3(uint32_t* first, uint32_t* second);
// Passes two scratch words of its own and drops what the host writes into them.
int32_t CallEntry3();
CInfoItem* CallEntry4(const std::string& nameSpace, const std::string& className,
                      int32_t number);
int32_t CallEntry5(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
int32_t CallEntry6(uint32_t code, uint32_t index, uint32_t* status, char* text,
                   uint32_t length);

// The byte after the two NULs that end the SMBIOS string set at p.
const uint8_t* SkipStringSet(const uint8_t* p);
