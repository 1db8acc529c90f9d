// The registry-file reader on a byte list continued over many lines: the cost grows with
// the file, not with its square.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tav/platform.h"
#include "tav/regfile.h"

namespace {

void RegFileLongByteList(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench]\r\n\"v\"=hex:";
  for (int i = 0; i < lines; ++i) text += "00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,\\\r\n  ";
  text += "ff\r\n";
  for (auto _ : state) {
    std::vector<RegFileEntry> entries;
    std::string error;
    if (!ParseRegFileText(text, "bench.reg", &entries, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.SetComplexityN(lines);
}
BENCHMARK(RegFileLongByteList)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace
