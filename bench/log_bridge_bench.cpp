#include <benchmark/benchmark.h>

#include <filesystem>

#include "frame/log_bridge.h"
#include "tav/platform.h"

namespace {

namespace fs = std::filesystem;

fs::path PlacedModule() {
  char path[1024] = {0};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return fs::path(std::string(path, n)).parent_path() / "PLOVCORE.DLL";
}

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

}  // namespace
