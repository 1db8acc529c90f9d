// Shared helpers of the SMBIOS collectors: obtaining a structure through host entry 1 and
// reading its fields. A structure is the host's; a field counts as present only when it
// lies inside the formatted area that the structure's length byte declares.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "collectors/smbios_reader.h"

namespace smbios {

// The first structure of the type, from host entry 1, or null.
const uint8_t* GetStructure(uint8_t type);

// The text of the string field at offset, or "" (string number 0, beyond the string set,
// or a field outside the formatted area).
std::string StringField(const StructureView& s, size_t offset);

// Removes leading single-byte white space; trailing white space stays.
std::string TrimLeft(const std::string& text);

// The n-th name of a name table (a string set), or "".
std::string TableText(const char* set, int n);

}  // namespace smbios
