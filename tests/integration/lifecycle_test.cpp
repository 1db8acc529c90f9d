// The plug-in's lifecycle through its exports, loaded by name as a host loads it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/lib/module_loader.h"
#include "items/info_item.h"
#include "tests/support/debug_capture.h"
#include "tests/support/log_record.h"
#include "tests/support/test_files.h"

namespace {

// The tests call the exports in different orders and compare the log lines, the version buffer and
// the returned tree. The fixture loads the module but does not start it, so each test decides when
// StartDLL and StopDLL run. Lines() hands over what was logged since it was last asked, which lets
// a test drop the lines of an earlier phase.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.Load(&error)) << error;
  }
  void TearDown() override { module_.Unload(); }
  LogRecord log_{"lifecycle-log"};  // outlives the module
  TavilonModule module_;
};

TEST_F(Lifecycle, StartThenStopLogsThreeLinesAndAnEmptyTrace) {
  DebugCapture capture;
  EXPECT_NE(module_.StartDLL(), 0) << "the log module beside the host took the line";
  module_.StopDLL();
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"TAVILON.DLL Start DLL", "TAVILON.DLL Stop DLL",
                                                    "GELMOSK.DLL Clear All Memory"}));
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(Lifecycle, StopWithoutStartLogsOnlyTheStopLine) {
  module_.StopDLL();
  module_.StopDLL();
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"TAVILON.DLL Stop DLL", "TAVILON.DLL Stop DLL"}));
}

TEST_F(Lifecycle, VersionBeforeStartAndAlwaysTheSameBuffer) {
  const char* first = module_.GetExtDLLVersion();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "3.0.0.31");
  // This compares addresses, not text: a caller may keep the pointer across StartDLL.
  EXPECT_EQ(module_.GetExtDLLVersion(), first);
  module_.StartDLL();
  EXPECT_EQ(module_.GetExtDLLVersion(), first);
  EXPECT_STREQ(first, "3.0.0.31");
  module_.StopDLL();
}

TEST_F(Lifecycle, VersionFromSeveralThreadsIsNeverAnythingElse) {
  // One thread reads the buffer while others keep asking for it: a call that rewrote the
  // buffer would let the reader see it empty or half written.
  const char* buffer = module_.GetExtDLLVersion();
  ASSERT_NE(buffer, nullptr);
  std::atomic<bool> stop{false};
  std::vector<std::thread> askers;
  for (int t = 0; t < 3; ++t) {
    askers.emplace_back([&] {
      while (!stop.load()) module_.GetExtDLLVersion();
    });
  }
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    char seen[16];
    // Nine bytes are the eight characters of the version and its terminator. The extra zero at
    // seen[9] ends the copy even if the buffer was caught without one.
    memcpy(seen, buffer, 9);
    seen[9] = 0;
    if (strcmp(seen, "3.0.0.31") != 0) ++wrong;
  }
  // The askers loop until they see the flag, so it has to be set before the joins.
  stop = true;
  for (std::thread& t : askers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_STREQ(module_.GetExtDLLVersion(), "3.0.0.31");
}

TEST_F(Lifecycle, StartAgainAfterStopAndTreeClearedOnStop) {
  module_.StartDLL();
  module_.StopDLL();
  // Drops the lines of the first start and stop, so the checks below see the second round alone.
  log_.Lines();
  module_.StartDLL();
  CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->name().empty());
  module_.StopDLL();
  std::vector<std::string> lines = log_.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "TAVILON.DLL Stop DLL");
  EXPECT_EQ(lines.back(), "GELMOSK.DLL Clear All Memory");
}

}  // namespace
