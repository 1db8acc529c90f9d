// Reading one registry value as text into a buffer of a fixed capacity.
#pragma once
#include <string>

#include "tav/platform.h"

enum class RegistryRead { kRead, kNoValue, kNoKey };

// Opens root\key for reading and reads the value into a buffer of capacity bytes. The data
// is taken as text up to its first NUL, and never past the size the system returned (data
// that fills the buffer without a NUL ends there). A value larger than the capacity cannot
// be read (kNoValue).
RegistryRead ReadRegistryTextValue(HKEY root, const char* key, const char* value, size_t capacity,
                                   std::string* text);
