// The six SMBIOS collectors over a recorded table served through entry 1, per call, and
// the walk of a table.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "collectors/smbios.h"
#include "frame/host_entries.h"
#include "frame/log_bridge.h"
#include "host/lib/entry_server.h"
#include "host/lib/smbios_source.h"
#include "items/info_item.h"
#include "tav/platform.h"
#include "tests/support/placed_module.h"

namespace {

namespace fs = std::filesystem;

std::string TablePath(const char* name) {
  return std::string(TAV_BENCH_CORPUS_DIR) + "/smbios/" + name + ".dmi";
}

// Serves a recorded table through entry 1 while it lives.
class Served {
 public:
  // A constructor cannot end the benchmark, so a failed load only marks the state as skipped and
  // leaves ok() false. Callers must test ok() before their loop; entry 1 is not set in that case.
  explicit Served(benchmark::State& state, const char* name = "Lenovo-ThinkPad-T490") {
    std::string error;
    ok_ = table_.LoadFile(TablePath(name), &error);
    if (!ok_) {
      state.SkipWithError(("no recorded table: " + error).c_str());
      return;
    }
    ServeSmbiosTable(server_, table_);
    HostEntries().entry1 = EntryServer::Entry1();
  }
  // Clears entry 1 instead of restoring what it held, so two of these objects must not overlap:
  // the first to go would cut off the other.
  ~Served() { HostEntries().entry1 = nullptr; }
  bool ok() const { return ok_; }
  EntryServer& server() { return server_; }
  const SmbiosTable& table() const { return table_; }

 private:
  // Declared before the server, so it is destroyed after it and the table outlasts the server that
  // answers from it.
  SmbiosTable table_;
  EntryServer server_;
  bool ok_ = false;
};

// Times a collector that adds its items to a root it is given. The collector is a template
// argument, so one body serves the four registrations below.
template <void (*Collect)(CInfoItem*)>
void BM_FillIn(benchmark::State& state) {
  // A log module left beside the program by another benchmark would add its loading to each log
  // line, so it is removed first.
  fs::remove(PlacedModule());
  Served served(state);
  if (!served.ok()) return;
  for (auto _ : state) {
    CInfoItem root;
    Collect(&root);
    benchmark::DoNotOptimize(root.child_count());
    // The server records each call; without this the list would grow with the number of rounds.
    served.server().calls.clear();
  }
}
BENCHMARK_TEMPLATE(BM_FillIn, CollectMachineSerial)->Name("CollectMachineSerial");
BENCHMARK_TEMPLATE(BM_FillIn, SMBIOSGetMachineInfo)->Name("SMBIOSGetMachineInfo");
BENCHMARK_TEMPLATE(BM_FillIn, SMBIOSGetWakeupType)->Name("SMBIOSGetWakeupType");
BENCHMARK_TEMPLATE(BM_FillIn, CollectCaseAndAssetTag)->Name("CollectCaseAndAssetTag");

// Times a collector that returns its own group item. ItemPtr releases the group at the end of each
// round, so that cost is included.
template <CInfoItem* (*Collect)()>
void BM_Group(benchmark::State& state) {
  fs::remove(PlacedModule());
  Served served(state);
  if (!served.ok()) return;
  for (auto _ : state) {
    ItemPtr group(Collect());
    benchmark::DoNotOptimize(group.get());
    served.server().calls.clear();
  }
}
BENCHMARK_TEMPLATE(BM_Group, SMBIOSGetBIOSInformation)->Name("SMBIOSGetBIOSInformation");
BENCHMARK_TEMPLATE(BM_Group, SMBIOSGetMBInformation)->Name("SMBIOSGetMBInformation");

// All six, as one GetComputerInfo runs them, with the host's core module taking the lines.
void BM_AllSixWithLogModule(benchmark::State& state) {
  fs::copy_file(TAV_BENCH_LOG_MODULE, PlacedModule(), fs::copy_options::overwrite_existing);
  // With the variable unset the module drops the lines, so no file writing is measured.
  SetEnvironmentVariableA("TAVILON_LOG_FILE", nullptr);
  Served served(state);
  // There is no early return here, so the copied module is removed below even when the table did
  // not load.
  if (served.ok()) {
    for (auto _ : state) {
      CInfoItem root;
      CollectMachineSerial(&root);
      SMBIOSGetMachineInfo(&root);
      SMBIOSGetWakeupType(&root);
      CollectCaseAndAssetTag(&root);
      // These two return a group instead of filling the root, so their results are attached here.
      root.AppendChild(SMBIOSGetBIOSInformation());
      root.AppendChild(SMBIOSGetMBInformation());
      benchmark::DoNotOptimize(root.child_count());
      served.server().calls.clear();
    }
  }
  fs::remove(PlacedModule());
}
BENCHMARK(BM_AllSixWithLogModule);

// Loading and walking the largest recorded table (620 structures).
void BM_LoadAndWalkTable(benchmark::State& state) {
  std::string error;
  SmbiosTable probe;
  // The file is read once, before the loop; the rounds parse the bytes held in memory, so disk
  // time stays out.
  if (!probe.LoadFile(TablePath("VMware-Virtual-Platform-2017"), &error)) {
    state.SkipWithError(("no recorded table: " + error).c_str());
    return;
  }
  for (auto _ : state) {
    SmbiosTable t;
    t.LoadRaw(probe.raw(), &error);
    benchmark::DoNotOptimize(t.structures().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(probe.raw().size()));
}
BENCHMARK(BM_LoadAndWalkTable);

}  // namespace
