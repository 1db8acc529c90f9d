// GetComputerInfo's pipeline end to end: a recorded SMBIOS table, two asset instances and
// the BIOS extension served from answer files, without a log module, with the core module
// beside the program (every line loads, calls and releases it) and with the core module
// held by the host, as a host product holds it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "collectors/pipeline.h"
#include "frame/host_entries.h"
#include "frame/lifecycle.h"
#include "host/lib/answer_files.h"
#include "host/lib/entry_server.h"
#include "host/lib/smbios_source.h"
#include "items/info_item.h"
#include "tav/platform.h"
#include "tests/support/placed_module.h"

namespace {

namespace fs = std::filesystem;

const char kWmi[] = R"({"namespaces": {
  "root\\QK_WMI": {"QK_AssetInfo": [
    {"UserName": "山田 太郎", "Phone": "03-0000-0000", "Place": "本社 3F",
     "Department": "情報システム部", "Position": "課長", "AssetNo": "PC-0042",
     "Lease": "20051231000000.000000+540"},
    {"UserName": "Guest", "AssetNo": "PC-0043", "Lease": "19800101000000.000000+000"}]},
  "root\\cimv2": {"Win32_ComputerSystem": [{"Manufacturer": "LENOVO", "Model": "20L8S07A14"}]}}})";

const char kBiosExt[] = R"({"requests": [
  {"code": "0x80000000", "index": 0, "status": "0x01"},
  {"code": "0x80000002", "index": 4, "text": "N22ET52W"},
  {"code": "0x80000002", "index": 2, "status": 297},
  {"code": "0x80000002", "index": 3, "status": "0x00001234"}]})";

// Every source of a full call, served through the library's entries 1, 4 and 6.
class Sources {
 public:
  explicit Sources(benchmark::State& state) {
    std::string error;
    const std::string table =
        std::string(TAV_BENCH_CORPUS_DIR) + "/smbios/Lenovo-ThinkPad-T480s.dmi";
    if (!table_.LoadFile(table, &error) || !wmi_.LoadText(kWmi, "wmi", &error) ||
        !ext_.LoadText(kBiosExt, "bios-ext", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    ServeSmbiosTable(server_, table_);
    server_.onEntry4 = [this](const std::string& ns, const std::string& cls, int32_t) {
      return wmi_.Query(ns, cls);
    };
    server_.onEntry6 = [this](uint32_t code, uint32_t index, uint32_t* status, char* text,
                              uint32_t length) {
      return ext_.Request(code, index, status, text, length);
    };
    HostEntryTable& t = HostEntries();
    t.entry1 = EntryServer::Entry1();
    t.entry4 = EntryServer::Entry4();
    t.entry6 = EntryServer::Entry6();
    ok_ = true;
  }
  ~Sources() {
    HostEntries() = HostEntryTable();
    StopLibrary();
  }
  bool ok() const { return ok_; }
  EntryServer& server() { return server_; }

 private:
  SmbiosTable table_;
  WmiAnswers wmi_;
  BiosExtAnswers ext_;
  EntryServer server_;
  bool ok_ = false;
};

void Run(benchmark::State& state) {
  Sources sources(state);
  if (!sources.ok()) return;
  size_t items = 0;
  for (auto _ : state) {
    sources.server().calls.clear();  // the server records every call
    const CInfoItem* root = CollectComputerInfo();
    items = root->child_count();
    benchmark::DoNotOptimize(root);
  }
  state.counters["top_level_items"] = static_cast<double>(items);
}

void BM_GetComputerInfoNoLogModule(benchmark::State& state) {
  fs::remove(PlacedModule());
  Run(state);
}
BENCHMARK(BM_GetComputerInfoNoLogModule)->Unit(benchmark::kMicrosecond);

void BM_GetComputerInfoCoreModule(benchmark::State& state) {
  fs::copy_file(TAV_BENCH_LOG_MODULE, PlacedModule(), fs::copy_options::overwrite_existing);
  SetEnvironmentVariableA("TAVILON_LOG_FILE", nullptr);  // the module drops the lines
  Run(state);
  fs::remove(PlacedModule());
}
BENCHMARK(BM_GetComputerInfoCoreModule)->Unit(benchmark::kMicrosecond);

// A real host holds its own core module: each line's load of it only counts a reference.
void BM_GetComputerInfoHostHoldsCoreModule(benchmark::State& state) {
  fs::copy_file(TAV_BENCH_LOG_MODULE, PlacedModule(), fs::copy_options::overwrite_existing);
  SetEnvironmentVariableA("TAVILON_LOG_FILE", nullptr);
  HMODULE held = LoadLibraryA(PlacedModule().string().c_str());
  if (!held) {
    state.SkipWithError("the core module does not load");
  } else {
    Run(state);
    FreeLibrary(held);
  }
  fs::remove(PlacedModule());
}
BENCHMARK(BM_GetComputerInfoHostHoldsCoreModule)->Unit(benchmark::kMicrosecond);

}  // namespace
