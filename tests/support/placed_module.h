// Where the host looks for the core module: PLOVCORE.DLL beside the running program.
#pragma once
#include <filesystem>
#include <string>

#include "tav/platform.h"

inline std::filesystem::path PlacedModule() {
  char path[1024] = {0};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::filesystem::path(std::string(path, n)).parent_path() / "PLOVCORE.DLL";
}
