// The host's entry table as a host sets it: through the export SetCTEntryPoint, with the
// entries the library's collectors call (1 for SMBIOS, 4 for WMI, 6 for the BIOS extension).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/lib/entry_server.h"
#include "host/lib/module_loader.h"
#include "items/info_item.h"

namespace {

// Each test loads and starts the real module, hands it entries from EntryServer and runs a
// collection, then reads the calls the server recorded. What the plug-in called is thus judged
// from the host's side. The fixture clears the table before it stops and unloads the module, so no
// entry is left set when the server is destroyed.
class EntryTableThroughExport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.Load(&error)) << error;
    module_.StartDLL();
  }
  void TearDown() override {
    // Leave no entry behind that points into a server that is gone.
    module_.SetCTEntryPoint(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    module_.StopDLL();
    module_.Unload();
  }

  // Clears the record first, so that earlier collections do not count. The set folds repeated
  // calls to one entry into a single number.
  std::set<int> EntriesCalledByOneCollection() {
    server_.calls.clear();
    module_.GetComputerInfo();
    std::set<int> called;
    for (const EntryCall& c : server_.calls) called.insert(c.entry);
    return called;
  }

  TavilonModule module_;
  EntryServer server_;
};

TEST_F(EntryTableThroughExport, AnswersOneWhateverItIsGiven) {
  EXPECT_EQ(module_.SetCTEntryPoint(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(module_.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(),
                                    EntryServer::Entry3(), EntryServer::Entry4(),
                                    EntryServer::Entry5(), EntryServer::Entry6()),
            1);
}

TEST_F(EntryTableThroughExport, NullEntriesAreNeverCalledAndTheOthersAre) {
  module_.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(), EntryServer::Entry3(),
                          EntryServer::Entry4(), EntryServer::Entry5(), EntryServer::Entry6());
  // All six entries are set, yet a collection calls just three of them; 2, 3 and 5 stay unused.
  EXPECT_EQ(EntriesCalledByOneCollection(), (std::set<int>{1, 4, 6}));

  module_.SetCTEntryPoint(EntryServer::Entry1(), nullptr, nullptr, nullptr, nullptr,
                          EntryServer::Entry6());
  EXPECT_EQ(EntriesCalledByOneCollection(), (std::set<int>{1, 6}));

  module_.SetCTEntryPoint(nullptr, nullptr, nullptr, EntryServer::Entry4(), nullptr, nullptr);
  EXPECT_EQ(EntriesCalledByOneCollection(), (std::set<int>{4}));
}

TEST_F(EntryTableThroughExport, ALaterCallReplacesAllSix) {
  module_.SetCTEntryPoint(EntryServer::Entry1(), EntryServer::Entry2(), EntryServer::Entry3(),
                          EntryServer::Entry4(), EntryServer::Entry5(), EntryServer::Entry6());
  // No collection runs between the two calls, so an entry kept from the first one would show up in
  // the set below.
  module_.SetCTEntryPoint(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(EntriesCalledByOneCollection().empty());
}

TEST_F(EntryTableThroughExport, CollectorsPassTheirArgumentsAsTheEntriesDeclareThem) {
  module_.SetCTEntryPoint(EntryServer::Entry1(), nullptr, nullptr, EntryServer::Entry4(),
                          nullptr, EntryServer::Entry6());
  server_.calls.clear();
  module_.GetComputerInfo();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(server_.CallsTo(1).empty());
  for (const EntryCall& c : server_.CallsTo(1)) {
    EXPECT_EQ(c.args.size(), 2u);
    EXPECT_EQ(c.args[1], "0") << "the first structure of its type";
  }
  // The set ignores order and repeats: what counts is that structure types 0 to 3 are all asked
  // for and no other type is.
  std::set<std::string> types;
  for (const EntryCall& c : server_.CallsTo(1)) types.insert(c.args[0]);
  EXPECT_EQ(types, (std::set<std::string>{"0", "1", "2", "3"}));
  std::set<std::string> classes;
  for (const EntryCall& c : server_.CallsTo(4)) {
    EXPECT_EQ(c.args[2], "0");
    // Namespace and class are joined with a bar. Win32_ComputerSystem is asked for with an empty
    // namespace, so its text begins with the bar.
    classes.insert(c.args[0] + "|" + c.args[1]);
  }
  EXPECT_EQ(classes, (std::set<std::string>{"\\\\.\\root\\QK_WMI|QK_AssetInfo",
                                            "|Win32_ComputerSystem"}));
  const std::vector<EntryCall> six = server_.CallsTo(6);
  // As with entry 1, at least one call is needed for the loop to prove something.
  ASSERT_FALSE(six.empty());
  for (const EntryCall& c : six) {
    EXPECT_EQ(c.args[2], "0") << "the status word starts at 0 and the host never set it";
    EXPECT_EQ(c.args[3], "128");
  }
}

}  // namespace
