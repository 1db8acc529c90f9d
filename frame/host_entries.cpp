/*
 * Holds the host's entry points in one shared table and reaches them through guards that copy the
 * pointer, test the copy and call it.
 */
#include "frame/host_entries.h"

HostEntryTable& HostEntries() {
  // Built on the first call, with all entries null.
  static HostEntryTable table;
  return table;
}

const uint8_t* CallEntry1(uint8_t type, int32_t instance) {
  HostEntry1 e = HostEntries().entry1;
  return e ? e(type, instance) : nullptr;
}

int32_t CallEntry2(uint16_t value) {
  HostEntry2 e = HostEntries().entry2;
  return e ? e(value) : 0;
}

int32_t CallEntry3(uint32_t* first, uint32_t* second) {
  HostEntry3 e = HostEntries().entry3;
  return e ? e(first, second) : 0;
}

int32_t CallEntry3() {
  uint32_t first = 0;
  uint32_t second = 0;
  return CallEntry3(&first, &second);
}

CInfoItem* CallEntry4(const std::string& nameSpace, const std::string& className,
                      int32_t number) {
  HostEntry4 e = HostEntries().entry4;
  return e ? e(nameSpace.c_str(), className.c_str(), number) : nullptr;
}

int32_t CallEntry5(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e5) {
  HostEntry5 e = HostEntries().entry5;
  return e ? e(a, b, c, d, e5) : 0;
}

int32_t CallEntry6(uint32_t code, uint32_t index, uint32_t* status, char* text,
                   uint32_t length) {
  HostEntry6 e = HostEntries().entry6;
  return e ? e(code, index, status, text, length) : 0;
}

// The two adjacent NULs must exist, as nothing else ends the scan. For 'A', 0, 'B', 0, 0 it stops
// at p + 3 and answers p + 5; an empty set 0, 0 gives p + 2.
const uint8_t* SkipStringSet(const uint8_t* p) {
  while (p[0] != 0 || p[1] != 0) ++p;
  return p + 2;
}
