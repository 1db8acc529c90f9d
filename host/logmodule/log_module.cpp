// PLOVCORE.DLL, the debug-log module shipped beside the programs: it takes the plug-in's
// lines through "PLOVOutputLogDebug" and appends each, with a line feed, to the file named
// by the environment variable TAVILON_LOG_FILE.
#include "host/logmodule/log_file.h"
#include "tav/platform.h"

extern "C" {

TAV_EXPORT void TAV_CDECL PLOVOutputLogDebug(const char* text) { AppendLogLine(nullptr, text); }

TAV_EXPORT int TAV_CDECL LogModuleVersion() { return 1; }

}  // extern "C"
