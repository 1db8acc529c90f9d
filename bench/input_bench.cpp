// Costs that must grow with the input, not with its square: a registry file's byte list
// continued over many lines, and an asset answer with many instances.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "frame/host_entries.h"
#include "items/info_item.h"
#include "tav/platform.h"
#include "tav/win/regfile.h"

namespace {

void RegFileLongByteList(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench]\r\n\"v\"=hex:";
  // Each continued line adds 17 bytes and ends in a comma and a backslash, and the closing "ff"
  // ends the list: 1,024 lines make one value of 17 * 1,024 + 1 = 17,409 bytes.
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
// Runs 1,024, 4,096, 16,384 and 65,536 lines and fits the growth curve to them.
BENCHMARK(RegFileLongByteList)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// The entry's signature has no room for a caller's context, so the instance count reaches
// ManyInstances through this global.
int g_instances = 0;

// Stands in for host entry 4 and ignores its arguments. It builds a new tree on each call, so that
// building is part of the measured time.
CInfoItem* TAV_CDECL ManyInstances(const char*, const char*, int32_t) {
  CInfoItem* root = new CInfoItem();
  for (int i = 0; i < g_instances; ++i) {
    CInfoItem* instance = root->AddChild("QK_AssetInfo", "");
    instance->set_attributes(kKindInstance);
    instance->AddChild("UserName", "user")->set_attributes(kKindProperty);
    instance->AddChild("AssetNo", "A-1")->set_attributes(kKindProperty);
  }
  return root;
}

void AssetInstances(benchmark::State& state) {
  g_instances = static_cast<int>(state.range(0));
  HostEntryTable& table = HostEntries();
  const HostEntryTable saved = table;
  table.entry4 = ManyInstances;
  for (auto _ : state) {
    CInfoItem root;
    GetAssetInfoFromWMI(&root);
    benchmark::DoNotOptimize(root.child_count());
    root.Clear();
  }
  table = saved;
  state.SetComplexityN(g_instances);
}
BENCHMARK(AssetInstances)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

}  // namespace
