// The product's registry keys as a .reg file, for capture folders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The .reg text (REGEDIT4, ANSI code page) of the registry keys below
// HKEY_LOCAL_MACHINE\<subKey>, the key itself first; "" when the key cannot be opened.
// Replaying the text gives back every value byte for byte; a key or value whose name a
// registry file cannot hold (a line break, bytes the code page does not give back) is
// left out and named in skipped.
std::string ExportRegistryKey(const std::string& subKey,
                              std::vector<std::string>* skipped = nullptr);

// One value line of that text ("" when the name cannot be written): a text in quotes when
// that gives back its bytes, a DWORD as dword:, anything else in hex form.
std::string RegValueLine(const std::string& name, uint32_t type, const uint8_t* bytes,
                         size_t size);
