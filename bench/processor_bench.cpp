// Processor identification: one full clock measurement (wall time: ten TSC measurements of
// 3 to 20 samples of 10050 or more counter counts), and the naming of a recorded processor
// per dump (the project's hand-made dumps and, where present, the recorded corpus).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/lib/input_file.h"
#include "processor/clock.h"
#include "processor/processor_name.h"
#include "processor/recorded_cpuid.h"

namespace {

namespace fs = std::filesystem;

void BM_GetProcessorClock(benchmark::State& state) {
  int mhz = 0;
  for (auto _ : state) {
    mhz = GetProcessorClock();
    benchmark::DoNotOptimize(mhz);
  }
  state.counters["MHz"] = mhz;
}
BENCHMARK(BM_GetProcessorClock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

std::vector<RecordedCpuid> LoadDumps(const std::string& dir) {
  std::vector<RecordedCpuid> dumps;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".txt") continue;
    RecordedCpuid cpu;
    std::string text, error;
    if (ReadInputFile(entry.path().string(), &text, &error) && cpu.Parse(text, &error))
      dumps.push_back(std::move(cpu));
  }
  return dumps;
}

void NameEach(benchmark::State& state, std::vector<RecordedCpuid>& dumps) {
  if (dumps.empty()) {
    state.SkipWithError("no dumps");
    return;
  }
  char vendor[512], name[512], remark[512];
  size_t i = 0;
  for (auto _ : state) {
    ScopedCpuidSource use(&dumps[i]);
    GetProcessorName(vendor, name, remark);
    benchmark::DoNotOptimize(name);
    if (++i == dumps.size()) i = 0;
  }
  state.counters["dumps"] = static_cast<double>(dumps.size());
}

void BM_GetProcessorName_HandMade(benchmark::State& state) {
  static std::vector<RecordedCpuid> dumps = LoadDumps(TAV_BENCH_SOURCE_DIR "/tests/data/cpuid");
  NameEach(state, dumps);
}
BENCHMARK(BM_GetProcessorName_HandMade);

void BM_GetProcessorName_Corpus(benchmark::State& state) {
  static std::vector<RecordedCpuid> dumps = LoadDumps(TAV_BENCH_CORPUS_DIR "/cpuid");
  NameEach(state, dumps);
}
BENCHMARK(BM_GetProcessorName_Corpus);

}  // namespace
