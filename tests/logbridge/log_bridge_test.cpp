// LogDebug and LogMessage against real host modules, placed beside this program the way a
// host product installs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/log_bridge.h"
#include "tav/platform.h"
#include "tests/support/test_files.h"

namespace {

const char* const kModuleFiles[] = {"PLOVCORE.DLL", "TXRCHECK.EXE"};

// The modules lie in the program's own folder, which all tests here share, so they are removed
// both before and after each test. A module left behind would take the lines of a test that
// expects none.
class LogBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveModules(ProgramFolder());
    record_ = TempPath("log-record");
    // Set before a test places or loads a module, so that the fixture modules can find the record
    // file's path in the environment.
    SetEnv("TAVILON_LOG_FILE", record_);
  }
  void TearDown() override {
    RemoveModules(ProgramFolder());
    UnsetEnv("TAVILON_LOG_FILE");
    RemovePath(record_);
  }

  static void RemoveModules(const std::string& dir) {
    for (const char* f : kModuleFiles) RemovePath(JoinPath(dir, f));
  }

  // Puts the module of a fixture variant into dir (by default beside this program).
  static void Place(const std::string& variant, const std::string& file,
                    const std::string& dir = ProgramFolder()) {
    std::string from = JoinPath(JoinPath(JoinPath(ProgramFolder(), ".."), "fixtures"), variant);
    CopyFileTo(JoinPath(from, file), JoinPath(dir, file));
  }

  // The lines that the fixture modules wrote, in order; each starts with the module's file name
  // and the export that was called, which shows the route a line took.
  std::vector<std::string> Received() const { return SplitLines(ReadFileBytes(record_)); }

  std::string record_;
};

TEST_F(LogBridge, CoreModuleTakesEveryLineAndIsReleased) {
  Place("core", "PLOVCORE.DLL");
  // Both modules are present, so the record below also proves that the core module is preferred
  // and the line is not sent to both.
  Place("check", "TXRCHECK.EXE");
  // Hold the module once ourselves, so its load count can be read back afterwards.
  HMODULE held = LoadLibraryA(JoinPath(ProgramFolder(), "PLOVCORE.DLL").c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_NE(LogDebug("first line"), 0);
  EXPECT_NE(LogDebug("second line"), 0);
  // Our load was one count. If every load by the bridge was matched by a release, this call drops
  // the last one and the lookup below finds nothing; one missed release would keep the module
  // mapped.
  ASSERT_TRUE(FreeLibrary(held));
  EXPECT_EQ(GetModuleHandleA("PLOVCORE.DLL"), nullptr) << "the bridge left a load behind";
  EXPECT_EQ(Received(), (std::vector<std::string>{
                            "PLOVCORE.DLL PLOVOutputLogDebug: first line",
                            "PLOVCORE.DLL PLOVOutputLogDebug: second line"}));
}

// The check program is there with its exports, yet receives nothing: a core module that loads but
// lacks the export ends the search. The non-zero answer therefore does not prove that a line was
// delivered.
TEST_F(LogBridge, CoreModuleWithoutExportDropsTheLine) {
  Place("core-noexport", "PLOVCORE.DLL");
  Place("check", "TXRCHECK.EXE");
  EXPECT_NE(LogDebug("dropped"), 0) << "the answer is the release's";
  EXPECT_TRUE(Received().empty());
}

// Text and numbers go to two different exports of the check program; the number 4242 arrives in
// decimal.
TEST_F(LogBridge, CheckProgramTakesLinesWhenCoreIsAbsent) {
  Place("check", "TXRCHECK.EXE");
  EXPECT_NE(LogDebug("to the check program"), 0);
  EXPECT_NE(LogMessage(4242), 0);
  EXPECT_EQ(Received(), (std::vector<std::string>{
                            "TXRCHECK.EXE OutputLogDebug: to the check program",
                            "TXRCHECK.EXE MessageLog: 4242"}));
}

TEST_F(LogBridge, CheckProgramWithoutExportsDropsLines) {
  Place("check-noexport", "TXRCHECK.EXE");
  EXPECT_NE(LogDebug("dropped"), 0);
  EXPECT_NE(LogMessage(1), 0);
  EXPECT_TRUE(Received().empty());
}

// Zero is the answer when neither module can be loaded, unlike a module that loads without its
// exports, which gives a non-zero answer.
TEST_F(LogBridge, NoModuleAnswersZero) {
  EXPECT_EQ(LogDebug("nowhere"), 0);
  EXPECT_EQ(LogMessage(7), 0);
  EXPECT_TRUE(Received().empty());
}

TEST_F(LogBridge, ModulesPlantedInTheCurrentDirectoryAreNotLoaded) {
  std::string planted = MakeTempDir("planted");
  Place("core", "PLOVCORE.DLL", planted);
  Place("check", "TXRCHECK.EXE", planted);
  // The current folder belongs to the whole process, so it is saved here and restored before the
  // planted folder is removed; Windows does not delete a folder that is some process's current
  // one. The answers are kept and checked afterwards.
  std::string before = CurrentDir();
  ChangeDir(planted);
  int answer = LogDebug("must not arrive");
  int message = LogMessage(9);
  ChangeDir(before);
  RemovePath(planted);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(message, 0);
  EXPECT_TRUE(Received().empty());
}

// A log module that the host already holds, loaded from a folder of its own, is the one
// the bridge's loads find by its base name.
TEST_F(LogBridge, AModuleTheHostHoldsFromAnotherFolderTakesTheLines) {
  const std::string elsewhere = MakeTempDir("host-folder");
  Place("core", "PLOVCORE.DLL", elsewhere);
  HMODULE held = LoadLibraryA(JoinPath(elsewhere, "PLOVCORE.DLL").c_str());
  ASSERT_NE(held, nullptr);
  // GetModuleHandleA does not raise the load count, so these lookups leave the balance of loads
  // undisturbed.
  EXPECT_EQ(GetModuleHandleA("plovcore.dll"), held) << "found by base name, any case";
  EXPECT_NE(LogDebug("held elsewhere"), 0);
  EXPECT_EQ(GetModuleHandleA("PLOVCORE.DLL"), held) << "the bridge released its own load";
  ASSERT_TRUE(FreeLibrary(held));
  // Null here means that only our own load was left after the bridge's call; an extra load by the
  // bridge would have kept the module.
  EXPECT_EQ(GetModuleHandleA("PLOVCORE.DLL"), nullptr);
  EXPECT_EQ(Received(), std::vector<std::string>{"PLOVCORE.DLL PLOVOutputLogDebug: held elsewhere"});
  RemovePath(elsewhere);
}

// The search flags name the folders looked in, as on Windows: with them the current
// folder is never one; without them it is, after the others.
TEST_F(LogBridge, SearchFlagsNameTheFoldersLookedIn) {
  // The module exists only in the planted folder for the first four loads, so each result tells
  // whether that search includes the current folder. The handles are checked after the folder is
  // restored.
  const std::string planted = MakeTempDir("planted-flags");
  Place("core", "PLOVCORE.DLL", planted);
  const std::string before = CurrentDir();
  ChangeDir(planted);
  HMODULE defaults = LoadLibraryExA("PLOVCORE.DLL", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  HMODULE application =
      LoadLibraryExA("PLOVCORE.DLL", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  HMODULE system = LoadLibraryExA("PLOVCORE.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  HMODULE standard = LoadLibraryExA("PLOVCORE.DLL", nullptr, 0);
  ChangeDir(before);
  EXPECT_EQ(defaults, nullptr);
  EXPECT_EQ(application, nullptr);
  EXPECT_EQ(system, nullptr);
  EXPECT_NE(standard, nullptr) << "the standard search ends in the current folder";
  // Released before the folder is removed, since Windows does not delete the file of a loaded
  // module.
  if (standard) FreeLibrary(standard);
  RemovePath(planted);

  // The same flag that found nothing above now succeeds, which shows that the earlier null came
  // from the folder and not from a flag that never works.
  Place("core", "PLOVCORE.DLL");
  application = LoadLibraryExA("PLOVCORE.DLL", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  EXPECT_NE(application, nullptr) << "beside the program";
  if (application) FreeLibrary(application);
}

// A failed search must not be remembered: the first line is lost with answer 0, and the next call
// searches again and finds the module just placed.
TEST_F(LogBridge, ModuleAddedBetweenTwoLinesIsNoticed) {
  EXPECT_EQ(LogDebug("before"), 0);
  Place("core", "PLOVCORE.DLL");
  EXPECT_NE(LogDebug("after"), 0);
  EXPECT_EQ(Received(), std::vector<std::string>{"PLOVCORE.DLL PLOVOutputLogDebug: after"});
}

}  // namespace
