// A host that loads and unloads the plug-in many times keeps flat memory: nothing the
// module allocates at load outlives its unload.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

#include "host/lib/module_loader.h"

namespace {

size_t InUse() { return mallinfo2().uordblks; }

TEST(ModuleMemory, LoadAndUnloadKeepNothing) {
  if (InUse() == 0) GTEST_SKIP() << "the allocator of this build does not report its use";
  // Loads, starts, stops and unloads the module count times; false when a load fails.
  auto cycles = [](int count) {
    for (int i = 0; i < count; ++i) {
      TavilonModule module;
      std::string error;
      if (!module.Load(&error)) {
        ADD_FAILURE() << error;
        return false;
      }
      module.StartDLL();
      module.StopDLL();
    }
    return true;
  };
  // The first cycles settle what the program itself keeps (the loader's caches).
  ASSERT_TRUE(cycles(3));
  const size_t before = InUse();
  ASSERT_TRUE(cycles(200));
  const size_t after = InUse();
  // 200 loads that each kept the runtime's 70 KiB pool would keep 14 MB.
  EXPECT_LT(after > before ? after - before : 0, 64u * 1024) << before << " -> " << after;
}

}  // namespace
