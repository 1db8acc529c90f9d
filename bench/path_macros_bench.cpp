// ExpandMacros: a typical path with a folder and a registry macro, and texts with many
// macros, whose rounds each walk the whole text once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "tav/platform.h"
#include "textcodec/path_macros.h"

namespace {

void BM_ExpandTypicalPath(benchmark::State& state) {
  SetEnvironmentVariableA("TAVBENCH", "C:\\Bench");
  const std::string text = "$(WINDIR)\\system32\\$(ENV_TAVBENCH)\\$(REG_HKLM_SOFTWARE\\None_V)";
  for (auto _ : state) benchmark::DoNotOptimize(ExpandMacros(text));
}
BENCHMARK(BM_ExpandTypicalPath);

// n macros of row 4 in a row: n rounds over a text that shrinks by 10 bytes a round.
void BM_ExpandManyMacros(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += "$(UNKNOWN)ab";
  for (auto _ : state) benchmark::DoNotOptimize(ExpandMacros(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandManyMacros)->RangeMultiplier(4)->Range(4, 256)->Complexity();

// n folder macros: every one expands (the round bound counts the text's macros), a round
// each over the whole text.
void BM_ExpandFolderMacros(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += "$(WINDIR)\\";
  bool complete = false;
  for (auto _ : state) benchmark::DoNotOptimize(ExpandMacros(text, &complete));
  if (!complete) state.SkipWithError("the bound stopped the expansion");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandFolderMacros)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// No macro at all: one walk and no round.
void BM_ExpandNoMacro(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(ExpandMacros(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExpandNoMacro)->Range(64, 1 << 16);

}  // namespace
