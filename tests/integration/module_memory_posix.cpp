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
  std::string error;
  // The first cycles settle what the program itself keeps (the loader's caches).
  for (int i = 0; i < 3; ++i) {
    TavilonModule module;
    ASSERT_TRUE(module.Load(&error)) << error;
    module.StartDLL();
    module.StopDLL();
  }
  const size_t before = InUse();
  for (int i = 0; i < 200; ++i) {
    TavilonModule module;
    ASSERT_TRUE(module.Load(&error)) << error;
    module.StartDLL();
    module.StopDLL();
  }
  const size_t after = InUse();
  // 200 loads that each kept the runtime's 70 KiB pool would keep 14 MB.
  EXPECT_LT(after > before ? after - before : 0, 64u * 1024) << before << " -> " << after;
}

}  // namespace
