// The exported surface of the plug-in.
#include "frame/exports.h"

#include "collectors/pipeline.h"
#include "frame/lifecycle.h"

extern "C" {

// The answer is LogDebug's, so 0 can mean that no log module loaded; the new empty root is held
// all the same.
TAV_EXPORT int32_t TAV_CDECL StartDLL() { return StartLibrary(); }

TAV_EXPORT void TAV_CDECL StopDLL() { StopLibrary(); }

TAV_EXPORT const char* TAV_CDECL GetExtDLLVersion() { return VersionText(); }

TAV_EXPORT int32_t TAV_CDECL SetCTEntryPoint(HostEntry1 e1, HostEntry2 e2, HostEntry3 e3,
                                             HostEntry4 e4, HostEntry5 e5, HostEntry6 e6) {
  // Null pointers are stored as they come; the CallEntry guards then answer 0 or null for them.
  HostEntryTable& table = HostEntries();
  table.entry1 = e1;
  table.entry2 = e2;
  table.entry3 = e3;
  table.entry4 = e4;
  table.entry5 = e5;
  table.entry6 = e6;
  return 1;
}

TAV_EXPORT CInfoItem* TAV_CDECL GetComputerInfo() { return CollectComputerInfo(); }

}  // extern "C"
