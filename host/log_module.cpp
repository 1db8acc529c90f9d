// A debug-log module for hosts of the plug-in. Built as PLOVCORE.DLL it takes the
// plug-in's lines through "PLOVOutputLogDebug" and appends each, with a line feed, to the
// file named by the environment variable TAVILON_LOG_FILE (no variable: lines are dropped).
//
// The test fixtures build the same source as the host's other modules: as TXRCHECK.EXE
// (TAV_LOG_CHECK_PROGRAM) with "OutputLogDebug" and "MessageLog", with or without the
// exports (TAV_LOG_NO_EXPORT), tagging each record with the module and the export
// (TAV_LOG_TAGGED) so that a test can tell who received what.
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "tav/platform.h"

#if !defined(TAV_LOG_MODULE_NAME)
#define TAV_LOG_MODULE_NAME "PLOVCORE.DLL"
#endif

namespace {

[[maybe_unused]] void Record(const char* exportName, const char* text) {
  char path[1024];
  DWORD n = GetEnvironmentVariableA("TAVILON_LOG_FILE", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  FILE* f = fopen(path, "ab");
  if (!f) return;
#if defined(TAV_LOG_TAGGED)
  fputs(TAV_LOG_MODULE_NAME " ", f);
  fputs(exportName, f);
  fputs(": ", f);
#else
  (void)exportName;
#endif
  fputs(text ? text : "", f);
  fputs("\n", f);
  fclose(f);
}

}  // namespace

extern "C" {

#if !defined(TAV_LOG_NO_EXPORT)
#if defined(TAV_LOG_CHECK_PROGRAM)
TAV_EXPORT void TAV_CDECL OutputLogDebug(const char* text) { Record("OutputLogDebug", text); }

TAV_EXPORT void TAV_CDECL MessageLog(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  Record("MessageLog", text);
}
#else
TAV_EXPORT void TAV_CDECL PLOVOutputLogDebug(const char* text) {
  Record("PLOVOutputLogDebug", text);
}
#endif
#endif

// Present in every variant, so that a module without the log exports still exports
// something and loads like the real one.
TAV_EXPORT int TAV_CDECL LogModuleVersion() { return 1; }

}  // extern "C"
