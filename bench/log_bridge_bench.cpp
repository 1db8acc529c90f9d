#include <benchmark/benchmark.h>

#include <filesystem>

#include "frame/log_bridge.h"
#include "tav/platform.h"
#include "tests/support/placed_module.h"

namespace {

namespace fs = std::filesystem;

// One line with the core module beside the program; the module drops it (no log file).
void BM_LogDebugCoreModule(benchmark::State& state) {
  fs::copy_file(TAV_BENCH_LOG_MODULE, PlacedModule(), fs::copy_options::overwrite_existing);
  SetEnvironmentVariableA("TAVILON_LOG_FILE", nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(LogDebug("SMBIOSGetMachineInfo"));
  fs::remove(PlacedModule());
}
BENCHMARK(BM_LogDebugCoreModule);

void BM_LogDebugNoModule(benchmark::State& state) {
  fs::remove(PlacedModule());
  for (auto _ : state) benchmark::DoNotOptimize(LogDebug("SMBIOSGetMachineInfo"));
}
BENCHMARK(BM_LogDebugNoModule);

// One debugger-output call, as clearing an item writes seven for each child it destroys:
// what the clearing trace of a tree costs a text.
void BM_OutputDebugString(benchmark::State& state) {
  for (auto _ : state) OutputDebugStringA("SMBIOSGetMachineInfo");
}
BENCHMARK(BM_OutputDebugString);

}  // namespace
