// Reading a WMI answer file of many instances: one pass over the text, so the time per
// instance stays the same from 10,000 to 100,000 instances (bench/input_growth.py gives
// the whole program's memory for the same files).
#include <benchmark/benchmark.h>

#include <string>

#include "host/lib/answer_files.h"

namespace {

std::string ManyInstances(int64_t count) {
  std::string text = R"({"namespaces": {"root\\cimv2": {"Bench_Instance": [)";
  for (int64_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    text += (i ? ",\n" : "\n");
    text += R"({"Name": "instance )" + n + R"(", "Index": )" + n +
            R"(, "Enabled": true, "Serial": "SN-)" + n +
            R"(", "Owner": "山田 花子", "Tags": ["a", "b", )" + n + R"(], "Note": null})";
  }
  text += "]}}}\n";
  return text;
}

void BM_WmiAnswerInstances(benchmark::State& state) {
  const std::string text = ManyInstances(state.range(0));
  for (auto _ : state) {
    WmiAnswers wmi;
    std::string error;
    if (!wmi.LoadText(text, "wmi.json", &error)) state.SkipWithError(error.c_str());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WmiAnswerInstances)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
