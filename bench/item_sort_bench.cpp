// Sorting the children of one item: the growth must stay n log n (the insertion into a
// rebuilt list that the order is defined by would take n^2 / 2 comparisons).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "items/info_item.h"

namespace {

// n children with names of mixed case and double-byte characters, many of them equal.
CInfoItem* Children(int n) {
  std::mt19937 random(7);
  const char* const pieces[] = {"a", "B", "c", "D", "\x82\x81", "\x82\x60", "\x83\x41", "\xB1"};
  CInfoItem* item = new CInfoItem();
  for (int i = 0; i < n; ++i) {
    std::string name = "item ";
    for (int k = 0; k < 6; ++k) name += pieces[random() % 8];
    item->AddChild(name, std::to_string(i));
  }
  return item;
}

void Shuffle(CInfoItem& item, std::mt19937& random) {
  std::vector<CInfoItem*> children;
  while (CInfoItem* child = item.RemoveFirstChild()) children.push_back(child);
  std::shuffle(children.begin(), children.end(), random);
  for (CInfoItem* child : children) item.AppendChild(child);
}

template <int kCaseSensitive>
void BM_SortByName(benchmark::State& state) {
  CInfoItem* item = Children(static_cast<int>(state.range(0)));
  std::mt19937 random(3);
  for (auto _ : state) {
    state.PauseTiming();
    Shuffle(*item, random);
    state.ResumeTiming();
    item->SortByName(kCaseSensitive);
    benchmark::DoNotOptimize(item->first_child());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  DestroyItem(item);
}
BENCHMARK_TEMPLATE(BM_SortByName, 1)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_SortByName, 0)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void BM_SortByAttribute(benchmark::State& state) {
  CInfoItem* item = Children(static_cast<int>(state.range(0)));
  std::mt19937 random(5);
  for (CInfoItem* child : item->children()) child->set_attributes((random() % 256) << 24);
  for (auto _ : state) {
    state.PauseTiming();
    Shuffle(*item, random);
    state.ResumeTiming();
    item->SortByAttribute();
    benchmark::DoNotOptimize(item->first_child());
  }
  state.SetComplexityN(state.range(0));
  DestroyItem(item);
}
BENCHMARK(BM_SortByAttribute)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace
