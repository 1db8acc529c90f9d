// The plug-in's lifecycle through its exports, loaded by name as a host loads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "items/info_item.h"
#include "tests/support/debug_capture.h"
#include "tests/support/test_files.h"

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = TempPath("lifecycle-log");
    SetEnv("TAVILON_LOG_FILE", record_);
    std::string error;
    ASSERT_TRUE(module_.Load(&error)) << error;
  }
  void TearDown() override {
    module_.Unload();
    UnsetEnv("TAVILON_LOG_FILE");
    RemovePath(record_);
  }
  std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(ReadFileBytes(record_))) {
      const std::string tag = "PLOVCORE.DLL PLOVOutputLogDebug: ";
      lines.push_back(l.compare(0, tag.size(), tag) == 0 ? l.substr(tag.size()) : "?" + l);
    }
    RemovePath(record_);
    return lines;
  }

  TavilonModule module_;
  std::string record_;
};

TEST_F(Lifecycle, StartThenStopLogsThreeLinesAndAnEmptyTrace) {
  DebugCapture capture;
  EXPECT_NE(module_.StartDLL(), 0) << "the log module beside the host took the line";
  module_.StopDLL();
  EXPECT_EQ(Logged(), (std::vector<std::string>{"TAVILON.DLL Start DLL", "TAVILON.DLL Stop DLL",
                                                "GELMOSK.DLL Clear All Memory"}));
  EXPECT_EQ(capture.Text(), "");
}

TEST_F(Lifecycle, StopWithoutStartLogsOnlyTheStopLine) {
  module_.StopDLL();
  module_.StopDLL();
  EXPECT_EQ(Logged(), (std::vector<std::string>{"TAVILON.DLL Stop DLL", "TAVILON.DLL Stop DLL"}));
}

TEST_F(Lifecycle, VersionBeforeStartAndAlwaysTheSameBuffer) {
  const char* first = module_.GetExtDLLVersion();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "3.0.0.31");
  EXPECT_EQ(module_.GetExtDLLVersion(), first);
  module_.StartDLL();
  EXPECT_EQ(module_.GetExtDLLVersion(), first);
  EXPECT_STREQ(first, "3.0.0.31");
  module_.StopDLL();
}

TEST_F(Lifecycle, StartAgainAfterStopAndTreeClearedOnStop) {
  module_.StartDLL();
  module_.StopDLL();
  Logged();
  module_.StartDLL();
  CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->name().empty());
  module_.StopDLL();
  std::vector<std::string> lines = Logged();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "TAVILON.DLL Stop DLL");
  EXPECT_EQ(lines.back(), "GELMOSK.DLL Clear All Memory");
}

}  // namespace
