// The model catalogue's line reading and matching, and whole-tree registry copies over
// the POSIX store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/model_catalogue.h"
#include "tav/platform.h"
#include "textutil/registry_tree.h"

namespace {

// Feeds a text to the catalogue reader in pieces of at most the capacity asked for. The end of the
// text is reported as success with 0 bytes got, not as a failure. It keeps a reference, so the
// text must outlive it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::string& text) : text_(text) {}
  bool Read(char* buffer, size_t capacity, size_t* got) override {
    // The position moves only by what was copied and so cannot pass the size; the unsigned
    // subtraction does not wrap.
    size_t n = std::min(capacity, text_.size() - at_);
    memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    *got = n;
    return true;
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// A catalogue of 100,000 lines with the key on the last one.
const std::string& Catalogue() {
  // Built on the first call and kept, so later rounds search the same text without building it
  // again.
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 99999; ++i)
      t += "KEY" + std::to_string(i) + "\t\x83\x50\x83\x58\x83\x67 model\tNUM-" +
           std::to_string(i) + "/NUM-X\tremark\r\n";
    return t + "WANTED\tlast\tN-1\n";
  }();
  return text;
}

void BM_CatalogueSearch100kLines(benchmark::State& state) {
  for (auto _ : state) {
    // A source cannot be rewound, so each search needs a new one that starts at the first byte.
    MemorySource source(Catalogue());
    char product[128], number[128], remark[128];
    benchmark::DoNotOptimize(FindMachineModel(&source, "WANTED", product, number, remark));
  }
  // The whole text counts as read, because the wanted key stands on the last line.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Catalogue().size()));
}
BENCHMARK(BM_CatalogueSearch100kLines)->Unit(benchmark::kMillisecond);

// A tree of 1 + 10 + 100 + 1,000 keys, two values each, copied and deleted again.
void BM_RegistryCopyTree1111Keys(benchmark::State& state) {
  HKEY top = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "BenchSource", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &top,
                  nullptr);
  const char data[] = "value data of a bench key";
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b)
      for (int c = 0; c < 10; ++c) {
        const std::string path =
            std::to_string(a) + "\\" + std::to_string(b) + "\\" + std::to_string(c);
        // The digits are single characters, so cutting the path at lengths 1, 3 and 5 gives each
        // level: "3\7\2" yields "3", "3\7" and "3\7\2". Parents come up again for each child;
        // creating an existing key just opens it, and its values are written again with the same
        // data.
        for (size_t depth = 1; depth <= path.size(); depth += 2) {
          HKEY k = nullptr;
          RegCreateKeyExA(top, path.substr(0, depth).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &k, nullptr);
          // The size of the array includes the closing NUL, which a REG_SZ value should carry.
          RegSetValueExA(k, "one", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
          RegSetValueExA(k, "two", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
          RegCloseKey(k);
        }
      }
  RegCloseKey(top);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CopyRegistryTree(HKEY_CURRENT_USER, "BenchCopy", HKEY_CURRENT_USER,
                                              "BenchSource"));
    // Deleting the copy is not timed, but it must happen in each round so that the next copy
    // starts without a target.
    state.PauseTiming();
    DeleteRegistryTree(HKEY_CURRENT_USER, "BenchCopy");
    state.ResumeTiming();
  }
  // Removes the source tree, so no bench keys stay behind in the store.
  DeleteRegistryTree(HKEY_CURRENT_USER, "BenchSource");
  state.SetItemsProcessed(state.iterations() * 1111);
}
BENCHMARK(BM_RegistryCopyTree1111Keys)->Unit(benchmark::kMillisecond);

}  // namespace
