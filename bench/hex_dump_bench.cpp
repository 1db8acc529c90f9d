// The hex dump of one megabyte.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "textutil/hex_dump.h"

namespace {

void BM_HexDumpPerMegabyte(benchmark::State& state) {
  const uint32_t count = 1u << 20;
  std::vector<uint8_t> data(count);
  // The fixed seed gives the same bytes on each run, so timings can be compared.
  std::mt19937 random(1);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  // A call with no buffer and size 0 gives the size the dump needs. The same arguments must be
  // used in the loop, or the size would not fit; measuring and allocating stay outside the timing.
  const uint32_t need = FormatHexDumpEx(nullptr, 0, data.data(), 0, count, 1, "  ", 1);
  std::vector<char> text(need);
  for (auto _ : state) {
    const uint32_t answer = FormatHexDumpEx(text.data(), need, data.data(), 0, count, 1, "  ", 1);
    benchmark::DoNotOptimize(answer);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{count});
}
BENCHMARK(BM_HexDumpPerMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
