// The log lines of the WMI, BIOS-extension and machine-name collectors, as the host's core
// module receives them, for the answers that decide which lines appear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "collectors/wmi_answer.h"
#include "frame/host_entries.h"
#include "items/info_item.h"
#include "tests/support/log_record.h"
#include "tests/support/test_files.h"

namespace {

// The three answers a query can get: a null tree, a root without children, and a root with one
// instance that has no properties.
enum class Wmi { none, empty, instance };
// Global because entry 4 is a plain function pointer with no room for a context; each test sets it
// before calling a collector.
Wmi g_wmi = Wmi::none;

CInfoItem* TAV_CDECL ServeWmi(const char*, const char*, int32_t) {
  if (g_wmi == Wmi::none) return nullptr;
  CInfoItem* root = new CInfoItem();
  if (g_wmi == Wmi::instance) root->AddChild("", "")->set_attributes(kKindInstance);
  return root;
}

// Starts each test from a cleared entry table with only entry 4 filled, so no other host entry can
// add data or lines, and puts the saved table back afterwards.
class WmiLog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = HostEntries();
    HostEntries() = HostEntryTable();
    HostEntries().entry4 = ServeWmi;
  }
  void TearDown() override { HostEntries() = saved_; }

  PlacedCoreModule module_;
  LogRecord log_{"wmi-log"};
  HostEntryTable saved_;
};

// The middle line depends on whether a tree came back, not on what it holds: the empty root logs
// it just as the instance does.
TEST_F(WmiLog, AssetCollectorLogsTheMiddleLineOnlyWhenWmiAnswered) {
  const std::vector<std::string> call = {"      WMI Call:QK_WMI"};
  const std::string exit = "      WMI Exit:QK_WMI";
  const std::string got = "      Get BROSTAL Information...";
  struct Case {
    Wmi wmi;
    std::vector<std::string> lines;
  } cases[] = {
      {Wmi::none, {call[0], exit}},
      {Wmi::empty, {call[0], got, exit}},
      {Wmi::instance, {call[0], got, exit}},
  };
  for (const Case& c : cases) {
    g_wmi = c.wmi;
    CInfoItem root;
    GetAssetInfoFromWMI(&root);
    EXPECT_EQ(log_.Lines(), c.lines);
  }
  // A host without entry 4 must leave the same two lines as a query that was answered with null.
  HostEntries().entry4 = nullptr;
  CInfoItem root;
  GetAssetInfoFromWMI(&root);
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{call[0], exit}));
}

// The value text "5" is read as the number 5 and a missing property gives 0, with the same two
// lines in both cases, so the log does not show the miss.
TEST_F(WmiLog, QueryValueLogsItsTwoLinesAndTheSourcesTheirsOnly) {
  CInfoItem node;
  node.AddChild("N", "5")->set_attributes(kKindProperty);
  EXPECT_EQ(GetWMIQueryValueDWORD(&node, "N"), 5);
  EXPECT_EQ(GetWMIQueryValueDWORD(&node, "missing"), 0);
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Get WMI Query Value DWORD", "Return",
                                                    "Get WMI Query Value DWORD", "Return"}));

  // The sources before SMBIOS log nothing of their own; the ZBE group logs its two lines
  // with or without the extension.
  char model[kMachineNameSize];
  char type[kMachineNameSize];
  char revision[kMachineNameSize];
  // An instance without properties makes the WMI source go past the query and look for values. The
  // empty result below covers all three sources, because the previous Lines() call already took
  // the earlier lines.
  g_wmi = Wmi::instance;
  GetMachineNameFromDRESMOL(model, type, revision);
  GetMachineNameFromRegistry(model, type, revision);
  GetMachineNameFromWMI(model, type, revision);
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{});
  // The group is handed to the caller, so it is destroyed here; only the lines it logged while
  // being built matter.
  DestroyItem(GetZBEInformation());
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"        ZBE Information", "        ZBE Information - FIN"}));
}

}  // namespace
