// Loads the plug-in by its module name and reaches it only through its exports.
#pragma once
#include <string>

#include "frame/exports.h"
#include "tav/platform.h"

struct TavilonModule {
  HMODULE handle = nullptr;
  StartDLLFn StartDLL = nullptr;
  StopDLLFn StopDLL = nullptr;
  GetExtDLLVersionFn GetExtDLLVersion = nullptr;
  SetCTEntryPointFn SetCTEntryPoint = nullptr;
  GetComputerInfoFn GetComputerInfo = nullptr;

  TavilonModule() = default;
  TavilonModule(const TavilonModule&) = delete;
  TavilonModule& operator=(const TavilonModule&) = delete;
  ~TavilonModule() { Unload(); }

  // Loads the file (by default the plug-in's own file name, found the way the system
  // finds modules) and looks up the five exports. On failure error says why.
  bool Load(std::string* error, const char* file = nullptr);
  void Unload();
};
