/*
 * Times two operations on an item tree built in memory. Clearing uses the tree up, so each round
 * builds a new one with the clock stopped; storing writes one tree, shared by the rounds, through
 * an archive into a new memory sink each time.
 */
#include <benchmark/benchmark.h>

#include "items/archive.h"
#include "items/info_item.h"

namespace {

// 100,000 items: 1,000 groups of 99 leaves under one root.
CInfoItem* BuildTree() {
  CInfoItem* root = new CInfoItem();
  root->SetName("root");
  for (int g = 0; g < 1000; ++g) {
    CInfoItem* group = root->AddChild("group", std::to_string(g));
    for (int i = 0; i < 98; ++i) group->AddChild("leaf name", "leaf value");
  }
  return root;
}

void BM_ClearTree100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CInfoItem* root = BuildTree();
    state.ResumeTiming();
    root->Clear();
    // Destroying the emptied root falls inside the timed part too.
    DestroyItem(root);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ClearTree100k)->Unit(benchmark::kMillisecond);

void BM_StoreTree100k(benchmark::State& state) {
  CInfoItem* root = BuildTree();
  for (auto _ : state) {
    CMemorySink sink;
    CArchive ar(sink, CArchive::store);
    root->Store(ar);
    // Pushes what the archive still buffers into the sink before its bytes are looked at.
    ar.Flush();
    benchmark::DoNotOptimize(sink.bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  DestroyItem(root);
}
BENCHMARK(BM_StoreTree100k)->Unit(benchmark::kMillisecond);

}  // namespace
