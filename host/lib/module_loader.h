// Loads the plug-in by its full path and reaches it only through its exports.
#pragma once
#include <string>

#include "frame/exports.h"
#include "tav/platform.h"

// The path of a file in the running program's folder ("" when that is not known).
std::string ProgramFolderFile(const std::string& file);

// A host module (the log module) from the program's folder, else from the system folder,
// each by full path; null when neither holds it.
HMODULE LoadHostModule(const char* file);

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

  // Loads the file (by default the plug-in's own file in the program's folder, by its full
  // path: never from the current folder or a search path) and looks up the five exports.
  // On failure error says why.
  bool Load(std::string* error, const char* file = nullptr);
  void Unload();
};
