// Every key and value below a key of HKEY_LOCAL_MACHINE, in the system's enumeration
// order, for comparing a registry before and after a round trip.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include "tav/platform.h"

// key path, value name, type, data; a key's own row has the type 0xFFFFFFFF and no data.
using RegistryRow = std::tuple<std::string, std::string, DWORD, std::string>;

// The rows of top and every key below it, depth first. Values of any size are read whole.
std::vector<RegistryRow> RegistrySnapshot(const std::string& top);
