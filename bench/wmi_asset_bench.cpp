// The asset collector on an answer with many instances: one pass over them, so the cost
// grows with their number, not with its square.
#include <benchmark/benchmark.h>

#include "collectors/collectors.h"
#include "frame/host_entries.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace {

int g_instances = 0;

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
