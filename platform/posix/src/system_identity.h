// What the POSIX layer knows of the system it stands in for, read from the registry store.
#pragma once
#include <string>

#include "tav/win/types.h"
#include "tav/win/version.h"

// A value of a key as text (string data up to its first NUL); false when it cannot be read.
bool ReadRegistryText(HKEY root, const char* key, const char* value, std::string* text);
bool ReadRegistryDword(HKEY root, const char* key, const char* value, DWORD* number);

// The version identity (see tav/win/version.h for where it comes from), extended form;
// extendedForm (may be null) tells whether GetVersionExA answers the extended form.
OSVERSIONINFOEXA SystemVersion(bool* extendedForm);

// The key that a capture writes with the identity the captured system answered.
extern const char kSystemIdentityKey[];
bool SystemIsWin9xFamily();
