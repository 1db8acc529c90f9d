// Fuzzes SmbiosTable over arbitrary file bytes (raw tables and both dump forms) and runs
// the six SMBIOS collectors, with the machine-name getter, over the structures it serves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "collectors/smbios.h"
#include "frame/host_entries.h"
#include "host/lib/entry_server.h"
#include "host/lib/smbios_source.h"
#include "items/info_item.h"
#include "tests/support/smbios_run.h"

namespace {

// Every structure handed out lies inside the table with its string set terminated there.
void CheckWalk(const SmbiosTable& t) {
  const std::vector<uint8_t>& raw = t.raw();
  for (const SmbiosTable::Structure& s : t.structures()) {
    if (s.offset > raw.size() || s.size > raw.size() - s.offset) abort();
    const uint8_t* p = raw.data() + s.offset;
    if (s.size < 6 || p[1] < 4 || p[1] > s.size - 2) abort();
    if (p[s.size - 1] != 0 || p[s.size - 2] != 0) abort();
    if (p[0] != s.type) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SmbiosTable table;
  std::string error;
  std::vector<uint8_t> bytes(data, data + size);
  if (!table.LoadBytes(bytes, "input", &error)) {
    if (error.empty()) abort();
    return 0;
  }
  CheckWalk(table);

  EntryServer server;
  ServeSmbiosTable(server, table);
  HostEntries().entry1 = EntryServer::Entry1();
  SmbiosCollectorsRun run;
  std::string name = SMBIOSGetMachineName();
  HostEntries().entry1 = nullptr;

  // The same bytes taken as a raw table, whatever their first bytes say.
  SmbiosTable raw;
  if (raw.LoadRaw(std::move(bytes), &error)) CheckWalk(raw);
  return 0;
}
