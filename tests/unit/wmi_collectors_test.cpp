// The collectors over host entries 4 and 6 and the registry: asset and user groups, the
// lease text, the BIOS-extension group, the four machine-name sources and their order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "collectors/collectors.h"
#include "collectors/wmi_answer.h"
#include "frame/host_entries.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/counted_item.h"
#include "tests/support/item_rows.h"
#include "tests/support/registry_seed.h"
#include "tests/support/smbios_entry.h"

namespace {

// Both texts come from LabelText during static initialization, so that lookup has to work before
// main starts.
const std::string kNotSet = LabelText(kLabelNotSet);
const std::string kNotObtained = LabelText(kLabelNotObtained);
const char kProductKey[] = "SOFTWARE\\Veltran\\Kelvoran";

// The answer trees' items count their destruction here, so a test sees that the collector
// destroyed the answer tree, and destroyed it whole.
int g_destroyed = 0;

// Makes one counted item and hands it to the parent when there is one. Without a parent the caller
// owns it, which is how the root of an answer reaches the collector.
CInfoItem* Node(CInfoItem* parent, const std::string& name, const std::string& value,
                uint32_t kind) {
  CountedItem* item = new CountedItem(&g_destroyed);
  item->SetNameValue(name, value);
  item->set_attributes(kind);
  if (parent) parent->AppendChild(item);
  return item;
}

using Properties = std::vector<std::pair<std::string, std::string>>;

// An answer tree: one instance per property list.
CInfoItem* Answer(const std::vector<Properties>& instances) {
  // The root has kind 0 and is never an instance itself; the collectors look for instances among
  // its children.
  CInfoItem* root = Node(nullptr, "", "", 0);
  for (const Properties& props : instances) {
    CInfoItem* instance = Node(root, "instance", "", kKindInstance);
    for (const auto& p : props) Node(instance, p.first, p.second, kKindProperty);
  }
  return root;
}

// Scripted entries 4 and 6 for one test; the table is restored after it.
struct Scripted {
  // Left empty, it makes ServeWmi return null, which is how a test plays a host without an answer.
  std::function<CInfoItem*(const std::string&, const std::string&, int32_t)> wmi;
  struct Reply {
    int32_t result;
    uint32_t status;
    std::string text;  // written when not empty
  };
  // Keyed by request code and index. A pair that is not listed fails, so a test lists just the
  // requests that matter to it.
  std::map<std::pair<uint32_t, uint32_t>, Reply> requests;
  std::vector<std::tuple<std::string, std::string, int32_t>> wmiCalls;
  std::vector<std::pair<uint32_t, uint32_t>> requestCalls;
};
// The host entries are plain function pointers and cannot capture anything, so the two servers
// reach the running test's script through this pointer. SetUp sets it and TearDown clears it.
Scripted* g_script = nullptr;

CInfoItem* TAV_CDECL ServeWmi(const char* ns, const char* cls, int32_t number) {
  // Recorded before the answer is looked for, so a call that gets null still counts in wmiCalls.
  g_script->wmiCalls.emplace_back(ns, cls, number);
  return g_script->wmi ? g_script->wmi(ns, cls, number) : nullptr;
}

int32_t TAV_CDECL ServeRequest(uint32_t code, uint32_t index, uint32_t* status, char* text,
                               uint32_t length) {
  g_script->requestCalls.emplace_back(code, index);
  auto it = g_script->requests.find({code, index});
  // Status and text stay untouched here, so the caller keeps whatever it had put in them.
  if (it == g_script->requests.end()) return 0;
  *status = it->second.status;
  if (!it->second.text.empty()) {
    // With 200 bytes scripted and a length of 128, n is 128 and no NUL follows. With "BIOS-X" n is
    // 6 and the NUL goes to text[6].
    size_t n = std::min<size_t>(it->second.text.size(), length);
    memcpy(text, it->second.text.data(), n);  // unterminated when it fills the buffer
    if (n < length) text[n] = 0;
  }
  return it->second.result;
}

class Collectors : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = HostEntries();
    // The whole table goes back to its default state before entries 4 and 6 are set, so no entry
    // installed earlier shows through.
    HostEntries() = HostEntryTable();
    HostEntries().entry4 = ServeWmi;
    HostEntries().entry6 = ServeRequest;
    g_script = &script_;
    g_destroyed = 0;
    // What a run that stopped half-way left goes first.
    ASSERT_TRUE(DeleteRegistryTree(kMakerKey)) << kMakerKey << " cannot be removed";
  }
  void TearDown() override {
    HostEntries() = saved_;
    g_script = nullptr;
  }

  Scripted script_;
  HostEntryTable saved_;
};

// ---------------------------------------------------------------------------------------
// Asset and user information

TEST(LeaseText, DateTimeBecomesYearMonthDayUnless1980) {
  // The text is sliced by position, not parsed: bytes 0 to 3, 4 to 5 and 6 to 7, each slice
  // possibly short or empty. "2005123" gives 2005, 12 and 3; "<null>" gives "<nul", "l>" and
  // nothing. A first slice of 1980 selects the fallback instead.
  struct Case {
    const char* lease;
    const char* text;
  } cases[] = {
      {"20051231000000.000000+540", "2005/12/31"},
      {"20051231", "2005/12/31"},
      {"2005123", "2005/12/3"},
      {"200512", "2005/12/"},
      {"20051", "2005/1/"},
      {"2005", "2005//"},
      {"200", "200//"},
      {"", "//"},
      {"19800101000000.000000+000", "fallback"},
      {"1980", "fallback"},
      {"1981", "1981//"},
      {"<null>", "<nul/l>/"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLeaseText(c.lease, "fallback"), c.text) << c.lease;
}

// All seven properties are present, so both groups come out without a "not set" text. The lease
// also carries a time and zone, which the formatted date drops.
const Properties kFirst = {{"UserName", "Taro"},       {"Phone", "03-1234"},
                           {"Place", "Room 5"},        {"Department", "Sales"},
                           {"Position", "Chief"},      {"AssetNo", "A-001"},
                           {"Lease", "20051231000000.000000+540"}};

TEST_F(Collectors, TwoInstancesGiveUserAndAssetGroupsInTurn) {
  // The counterpart to kFirst: the order is mixed, three properties are absent and one is empty.
  // The groups must still have their fixed item order. Position loses its quotes and inner blanks,
  // "<null>" stays as a literal user name, and the 1980 lease takes the fallback.
  const Properties second = {{"Position", "\"  quoted  \""}, {"UserName", "<null>"},
                             {"Lease", "19800101000000.000000+000"}, {"AssetNo", ""}};
  script_.wmi = [&](const std::string&, const std::string&, int32_t) {
    return Answer({kFirst, second});
  };
  CInfoItem root;
  EXPECT_EQ(GetAssetInfoFromWMI(&root), 1);
  ASSERT_EQ(script_.wmiCalls.size(), 1u);
  // Exactly one query is made, with number 0; both instances come out of that single answer.
  EXPECT_EQ(script_.wmiCalls[0], std::make_tuple(std::string("\\\\.\\root\\QK_WMI"),
                                                 std::string("QK_AssetInfo"), 0));
  ASSERT_EQ(root.child_count(), 4u);
  // Copied into a vector so the groups can be addressed by number: even ones are user groups, odd
  // ones asset groups.
  std::vector<const CInfoItem*> g(root.children().begin(), root.children().end());
  const std::string user = LabelText(kLabelUserInfo);
  const std::string asset = LabelText(kLabelAssetInfo);
  EXPECT_EQ(Items(root), (std::vector<Item>{{user, "", 0}, {asset, "", 0}, {user, "", 0},
                                            {asset, "", 0}}));
  EXPECT_EQ(Items(*g[0]), (std::vector<Item>{{LabelText(kLabelUser), "Taro", 0},
                                             {LabelText(kLabelPhone), "03-1234", 0},
                                             {LabelText(kLabelPlace), "Room 5", 0},
                                             {LabelText(kLabelDepartment), "Sales", 0},
                                             {LabelText(kLabelPosition), "Chief", 0}}));
  EXPECT_EQ(Items(*g[1]), (std::vector<Item>{{LabelText(kLabelAssetNumber), "A-001", 0},
                                             {LabelText(kLabelLease), "2005/12/31", 0}}));
  EXPECT_EQ(Items(*g[2]), (std::vector<Item>{{LabelText(kLabelUser), "<null>", 0},
                                             {LabelText(kLabelPhone), kNotSet, 0},
                                             {LabelText(kLabelPlace), kNotSet, 0},
                                             {LabelText(kLabelDepartment), kNotSet, 0},
                                             {LabelText(kLabelPosition), "quoted", 0}}));
  EXPECT_EQ(Items(*g[3]), (std::vector<Item>{{LabelText(kLabelAssetNumber), kNotSet, 0},
                                             {LabelText(kLabelLease), kNotSet, 0}}));
  // The sum is the root, two instances, seven properties of the first and four of the second, 14
  // items. A smaller count would mean that part of the tree leaked.
  EXPECT_EQ(g_destroyed, 1 + 2 + 7 + 4) << "the answer tree is destroyed whole";
}

// The groups follow the instances as the index lookups GetNthInstance(answer, 0), 1, ...
// give them, on answers where instances are mixed with children of other kinds.
TEST_F(Collectors, InstancesWalkedInTheOrderOfTheIndexLookups) {
  // A tree made from a seed: up to 11 children of mixed kinds, each with a user name and
  // sometimes an asset number naming the child.
  auto build = [](unsigned seed) {
    // A generator of its own makes the tree depend on the seed alone. The test builds each tree
    // twice, once for the reference and once for the collector, and the comparison is worthless
    // unless both are identical.
    unsigned state = seed;
    auto next = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat after short
      // periods.
      return (state >> 16) % n;
    };
    // Instances are listed twice to make them more frequent. The last kind has an extra bit set;
    // whether it counts as an instance is decided by GetNthInstance, since the expected rows come
    // from there.
    static const uint32_t kKinds[] = {kKindInstance, kKindInstance, kKindProperty,
                                      kKindListProperty, 0, kKindInstance | 0x20};
    CInfoItem* root = Node(nullptr, "", "", 0);
    // Gives 0 to 11, so a root without children is possible too.
    const unsigned children = next(12);
    for (unsigned c = 0; c < children; ++c) {
      CInfoItem* child = Node(root, "c" + std::to_string(c), "", kKinds[next(6)]);
      Node(child, "UserName", "user " + std::to_string(c), kKindProperty);
      if (next(2)) Node(child, "AssetNo", "asset " + std::to_string(c), kKindProperty);
    }
    return root;
  };
  for (unsigned seed = 1; seed <= 60; ++seed) {
    // What the index lookups give.
    ItemPtr reference(build(seed));
    std::vector<Item> expected;
    // Counts up until the lookup returns null, which ends the loop.
    for (int i = 0; const CInfoItem* instance = GetNthInstance(reference.get(), i); ++i) {
      const std::string user = GetPropertyText(instance, "UserName");
      const std::string asset = GetPropertyText(instance, "AssetNo");
      // Every child has a user name that holds its own number, so a skipped or swapped instance
      // shows up as a different row.
      expected.emplace_back(LabelText(kLabelUser), user.empty() ? kNotSet : user, 0);
      expected.emplace_back(LabelText(kLabelAssetNumber), asset.empty() ? kNotSet : asset, 0);
    }
    // The lambda captures the seed by reference, which works because it is called only within this
    // pass and is replaced in the next.
    script_.wmi = [&](const std::string&, const std::string&, int32_t) { return build(seed); };
    CInfoItem root;
    // The result is 1 for every seed, even when the tree holds no instance at all.
    EXPECT_EQ(GetAssetInfoFromWMI(&root), 1);
    // Each instance's user group and asset group, by their first items.
    std::vector<Item> got;
    for (const CInfoItem* group : root.children()) {
      // Must stop the test before first_child is used on an empty group.
      ASSERT_GT(group->child_count(), 0u);
      const CInfoItem* first = group->first_child();
      got.emplace_back(first->name(), first->value(), first->attributes());
    }
    EXPECT_EQ(got, expected) << "seed " << seed;
  }
}

TEST_F(Collectors, LeaseMissingOrEmptyShowsTheTwoSeparators) {
  script_.wmi = [](const std::string&, const std::string&, int32_t) {
    // One instance without a lease, one with an empty lease and one with blanks only. The blanks
    // have to be gone before formatting: the slices would keep them, just as "200" gives "200//".
    return Answer({{{"UserName", "u"}}, {{"Lease", ""}}, {{"Lease", "   "}}});
  };
  CInfoItem root;
  GetAssetInfoFromWMI(&root);
  ASSERT_EQ(root.child_count(), 6u);
  // Counts the asset groups seen, since the loop's check alone would also pass if there were none.
  int asset = 0;
  for (const CInfoItem* g : root.children()) {
    if (g->name() != LabelText(kLabelAssetInfo)) continue;
    ++asset;
    // The lease is the last item of an asset group, so back() finds it without a search.
    EXPECT_EQ(Items(*g).back(), (Item{LabelText(kLabelLease), "//", 0}));
  }
  EXPECT_EQ(asset, 3);
}

TEST_F(Collectors, NoAnswerOrNoInstanceAddsNothing) {
  CInfoItem root;
  // No wmi function is scripted, so the server returns null and the collector reports 0.
  EXPECT_EQ(GetAssetInfoFromWMI(&root), 0);
  EXPECT_EQ(root.child_count(), 0u);

  script_.wmi = [](const std::string&, const std::string&, int32_t) {
    // An answer that holds something, but no instance. The collector returns 1 for having had an
    // answer, not for having added a group.
    CInfoItem* answer = Answer({});
    Node(answer, "not an instance", "", kKindProperty);
    return answer;
  };
  EXPECT_EQ(GetAssetInfoFromWMI(&root), 1);
  EXPECT_EQ(root.child_count(), 0u);
  // The root and its one child: the answer is destroyed even when nothing was taken from it.
  EXPECT_EQ(g_destroyed, 2);

  // A host without the entry must be treated like one without an answer, and not be called.
  HostEntries().entry4 = nullptr;
  EXPECT_EQ(GetAssetInfoFromWMI(&root), 0);
  EXPECT_EQ(root.child_count(), 0u);
}

// ---------------------------------------------------------------------------------------
// BIOS extension

TEST(ZbeFormat, VersionFourDigitsMachineTypeEight) {
  // Four digits are a minimum, not a limit: 0x1A2 is padded to 01A2, while 0x12345 keeps its five
  // digits.
  EXPECT_EQ(FormatZbeVersion(0x1A2), "0x01A2");
  EXPECT_EQ(FormatZbeVersion(0x12345), "0x12345");
  EXPECT_EQ(FormatZbeVersion(0), "0x0000");
  EXPECT_EQ(FormatZbeVersion(0xFFFFFFFF), "0xFFFFFFFF");
  EXPECT_EQ(FormatZbeMachineType(0x1234), "0x00001234");
  EXPECT_EQ(FormatZbeMachineType(0xabcdef01), "0xABCDEF01");
}

TEST_F(Collectors, ZbeGroupHoldsTheItemsWhoseRequestsSucceed) {
  // The first request opens the gate through bit 0 of its status. Of the others, the name arrives
  // in the text buffer, while version and machine type arrive as the status number itself.
  script_.requests[{0x80000000, 0}] = {1, 0x01, ""};
  script_.requests[{0x80000002, 4}] = {1, 0, "BIOS-X"};
  script_.requests[{0x80000002, 2}] = {1, 0x1A2, ""};
  script_.requests[{0x80000002, 3}] = {1, 0x1234, ""};
  ItemPtr group(GetZBEInformation());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->name(), LabelText(kLabelZbeInfo));
  // The group item carries a value and the attribute 0x20 of its own, although its children hold
  // the actual data.
  EXPECT_EQ(group->value(), kNotObtained);
  EXPECT_EQ(group->attributes(), 0x20u);
  EXPECT_EQ(Items(*group), (std::vector<Item>{{"BIOS Name", "BIOS-X", 0},
                                              {"BIOS Version", "0x01A2", 0},
                                              {"Machine Type", "0x00001234", 0}}));
  // Name, version, machine type is the order of the calls as well as of the items; the indexes
  // therefore run 4, 2, 3.
  EXPECT_EQ(script_.requestCalls,
            (std::vector<std::pair<uint32_t, uint32_t>>{
                {0x80000000, 0}, {0x80000002, 4}, {0x80000002, 2}, {0x80000002, 3}}));
}

TEST_F(Collectors, ZbeNeedsStatusBitZero) {
  struct Case {
    int32_t result;
    uint32_t status;
    bool group;
  } cases[] = {{1, 0x01, true}, {1, 0x1D, true}, {1, 0x1C, false}, {0, 0x01, false},
               {1, 0, false},   {-1, 0x03, true}};
  // Both conditions must hold: a non-zero result, for which -1 is enough, and bit 0 of the status.
  // 0x1D has that bit, 0x1C has not. The item requests are not scripted and fail, which leaves the
  // accepted groups empty.
  for (const Case& c : cases) {
    script_.requests[{0x80000000, 0}] = {c.result, c.status, ""};
    ItemPtr group(GetZBEInformation());
    EXPECT_EQ(group != nullptr, c.group) << c.result << " " << c.status;
    if (group) {
      EXPECT_EQ(group->child_count(), 0u) << "the group comes even without items";
    }
  }
  HostEntries().entry6 = nullptr;
  EXPECT_EQ(GetZBEInformation(), nullptr);
}

TEST_F(Collectors, ZbeOnlyMachineTypeAndAnUnterminatedName) {
  script_.requests[{0x80000000, 0}] = {1, 0x01, ""};
  script_.requests[{0x80000002, 3}] = {1, 0xDEAD, ""};
  ItemPtr group(GetZBEInformation());
  ASSERT_NE(group, nullptr);
  // The name and version requests fail and leave no placeholder rows behind; the machine type is
  // the only child.
  EXPECT_EQ(Items(*group), (std::vector<Item>{{"Machine Type", "0x0000DEAD", 0}}));

  // A host that fills the whole buffer without a NUL: the name is the 128 bytes.
  script_.requests[{0x80000002, 4}] = {1, 0, std::string(200, 'N')};
  // reset also destroys the group from the first half of the test.
  group.reset(GetZBEInformation());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Items(*group).front(), (Item{"BIOS Name", std::string(128, 'N'), 0}));
}

// ---------------------------------------------------------------------------------------
// Machine name

struct Names {
  // The buffers start with recognisable texts, so a test can tell one that was emptied from one
  // that was never written. Texts reads up to the NUL, so it needs each buffer to be terminated.
  char model[kMachineNameSize] = "old model";
  char type[kMachineNameSize] = "old type";
  char revision[kMachineNameSize] = "old revision";
  std::tuple<std::string, std::string, std::string> Texts() const {
    return {model, type, revision};
  }
};

TEST_F(Collectors, DresmolNeedsOneOfTheBits0x1C) {
  struct Case {
    int32_t result;
    uint32_t status;
    int answer;
  } cases[] = {{1, 0x04, 1}, {1, 0x08, 1}, {1, 0x10, 1}, {1, 0x1F, 1},
               {1, 0x01, 0}, {1, 0x20, 0}, {0, 0x1C, 0}};
  // The mask is 0x04, 0x08 and 0x10 together, and one of them is enough. 0x01 and 0x20 lie outside
  // it, and the last case has all three bits but a failed result.
  for (const Case& c : cases) {
    // No name request is scripted, so an answer of 1 comes from the status alone and does not
    // promise a model text.
    script_.requests.clear();
    script_.requests[{0x80000000, 0}] = {c.result, c.status, ""};
    Names n;
    EXPECT_EQ(GetMachineNameFromDRESMOL(n.model, n.type, n.revision), c.answer) << c.status;
    if (!c.answer) {
      // A refused gate leaves all three buffers as they were, unlike the registry source, which
      // empties them first.
      EXPECT_EQ(n.Texts(), std::make_tuple("old model", "old type", "old revision"));
    }
  }
}

TEST_F(Collectors, DresmolCopiesWhatSucceedsAndCutsAt127) {
  script_.requests[{0x80000000, 0}] = {1, 0x04, ""};
  // The server fills the collector's buffer without a NUL here; the result must still be
  // terminated, which leaves 127 bytes of text.
  script_.requests[{0x80000001, 1}] = {1, 0, std::string(300, 'M')};
  script_.requests[{0x80000001, 2}] = {1, 0, std::string(125, 'T') + "\x83\x5C\x83\x74"};
  // The server writes this text although the result is 0. It must not reach the caller, whose old
  // revision stays.
  script_.requests[{0x80000001, 3}] = {0, 0, "failed but written"};
  Names n;
  EXPECT_EQ(GetMachineNameFromDRESMOL(n.model, n.type, n.revision), 1);
  // ソフ after 125 bytes: ソ fits, フ would be cut in two and is left out.
  EXPECT_EQ(n.Texts(), std::make_tuple(std::string(127, 'M'), std::string(125, 'T') + "\x83\x5C",
                                       std::string("old revision")));
  EXPECT_EQ(script_.requestCalls,
            (std::vector<std::pair<uint32_t, uint32_t>>{
                {0x80000000, 0}, {0x80000001, 1}, {0x80000001, 2}, {0x80000001, 3}}));
  HostEntries().entry6 = nullptr;
  EXPECT_EQ(GetMachineNameFromDRESMOL(n.model, n.type, n.revision), 0);
}

TEST_F(Collectors, WmiJoinsManufacturerAndModel) {
  // The blank belongs to the model: it is added even when the model is empty or absent, as in
  // "Maker " and "First ", and left out only for "<null>". A "<null>" manufacturer gives an empty
  // first part, hence " M1". Nothing is found when both are "<null>" or there is no instance.
  struct Case {
    std::vector<Properties> answer;
    int found;
    std::string model;
  } cases[] = {
      {{{{"Manufacturer", "Maker"}, {"Model", "M1"}}}, 1, "Maker M1"},
      {{{{"Manufacturer", "<null>"}, {"Model", "M1"}}}, 1, " M1"},
      {{{{"Manufacturer", "Maker"}, {"Model", "<null>"}}}, 1, "Maker"},
      {{{{"Manufacturer", "<null>"}, {"Model", "<null>"}}}, 0, ""},
      {{{{"Manufacturer", "Maker"}, {"Model", ""}}}, 1, "Maker "},
      {{{{"Manufacturer", "\" Quoted \""}, {"Model", "  M2 "}}}, 1, "Quoted M2"},
      {{{{"Manufacturer", std::string(200, 'x')}}}, 1, std::string(127, 'x')},
      // 126 bytes and 表: its lead byte alone would be byte 127; the cut falls before it.
      {{{{"Manufacturer", std::string(126, 'x') + "\x95\x5C"}}}, 1, std::string(126, 'x')},
      {{}, 0, ""},
      {{{{"Manufacturer", "First"}}, {{"Manufacturer", "Second"}}}, 1, "First "},
  };
  for (const Case& c : cases) {
    script_.wmi = [&c](const std::string&, const std::string&, int32_t) {
      return Answer(c.answer);
    };
    script_.wmiCalls.clear();
    // Reset for each case, so an earlier answer cannot satisfy the destruction check.
    g_destroyed = 0;
    Names n;
    EXPECT_EQ(GetMachineNameFromWMI(n.model, n.type, n.revision), c.found) << c.model;
    EXPECT_GE(g_destroyed, 1) << "the answer is destroyed";
    ASSERT_EQ(script_.wmiCalls.size(), 1u);
    EXPECT_EQ(script_.wmiCalls[0],
              std::make_tuple(std::string(), std::string("Win32_ComputerSystem"), 0));
    if (c.found) {
      // A success empties type and revision, because this source has no values for them. The old
      // texts must not remain beside a new model.
      EXPECT_EQ(n.Texts(), std::make_tuple(c.model, std::string(), std::string()));
    }
  }
  script_.wmi = nullptr;
  Names n;
  EXPECT_EQ(GetMachineNameFromWMI(n.model, n.type, n.revision), 0);
}

TEST_F(Collectors, SmbiosSourceTakesTheProductName) {
  SmbiosEntryScope smbios;
  Names n;
  EXPECT_EQ(GetMachineNameFromSMBIOS(n.model, n.type, n.revision), 0);
  // Structure type 1 is the SMBIOS system information, and offset 0x05 holds the number of its
  // product name string.
  smbios.Set(SmbiosStructure(1, 0x1B).String(0x05, "  Product 9  "));
  EXPECT_EQ(GetMachineNameFromSMBIOS(n.model, n.type, n.revision), 1);
  EXPECT_EQ(n.Texts(), std::make_tuple(std::string("  Product 9  "), std::string(), std::string()))
      << "the product name is not trimmed";
}

// The first call adds two rows and the second three: an empty model or type gets the "not
// obtained" text, an empty revision gets no row.
TEST(MachineNameItems, ModelAndTypeAlwaysRevisionWhenNotEmpty) {
  CInfoItem root;
  AddMachineNameItems(&root, "", "", "");
  AddMachineNameItems(&root, "m", "t", "r");
  EXPECT_EQ(Items(root), (std::vector<Item>{{LabelText(kLabelModelName), kNotObtained, 0},
                                            {LabelText(kLabelTypeName), kNotObtained, 0},
                                            {LabelText(kLabelModelName), "m", 0},
                                            {LabelText(kLabelTypeName), "t", 0},
                                            {LabelText(kLabelMasterRevision), "r", 0}}));
}

// The three values under the product key, each read into a 128-byte buffer.
TEST_F(Collectors, RegistryReadsTheThreeValuesWithTheir128ByteLimit) {
  using Texts = std::tuple<std::string, std::string, std::string>;
  struct Case {
    const char* what;
    std::function<void(RegistrySeed&)> values;  // empty: no key at all
    int answer;
    Texts texts;
  } cases[] = {
      {"emptied before the key is opened", nullptr, 0, Texts("", "", "")},
      {"names without case, a 129-byte value too long; the value type is not looked at, "
       "raw bytes up to their NUL",
       [](RegistrySeed& seed) {
         // Text values count their NUL: 127 characters make 128 bytes and fit, 128 make 129 and
         // leave the type empty. The REG_DWORD is read as its bytes 31 32 00 00, which gives "12".
         seed.Text(kProductKey, "modelname", std::string(127, 'A'))
             .Text(kProductKey, "ModelType", std::string(128, 'B'))
             .Value(kProductKey, "ModelRev", REG_DWORD, std::string("\x31\x32\0\0", 4));
       },
       1, Texts(std::string(127, 'A'), "", "12")},
      {"128 bytes without a NUL fit the buffer",
       [](RegistrySeed& seed) {
         // All 128 raw bytes are accepted, but the last place is needed for the NUL, so 127 of
         // them remain.
         seed.Text(kProductKey, "ModelType", "T-1").Text(kProductKey, "ModelRev", "R-2")
             .Value(kProductKey, "ModelName", REG_BINARY, std::string(128, 'C'));
       },
       1, Texts(std::string(127, 'C'), "T-1", "R-2")},
  };
  for (const Case& c : cases) {
    RegistrySeed seed;  // removed again at the end of the case
    if (c.values) {
      c.values(seed);
      std::string error;
      ASSERT_TRUE(seed.Apply(&error)) << error;
    }
    // Since the buffers start with old texts, each empty text expected above proves that the
    // reader cleared that buffer, even when it answers 0.
    Names n;
    EXPECT_EQ(GetMachineNameFromRegistry(n.model, n.type, n.revision), c.answer) << c.what;
    EXPECT_EQ(n.Texts(), c.texts) << c.what;
  }
}

// The search in full: which source wins, the marker and the items.
TEST_F(Collectors, SourcesInOrderOfPrecedence) {
  const std::string model = LabelText(kLabelModelName);
  const std::string type = LabelText(kLabelTypeName);
  // All four sources are ready at once and are then taken away one by one, the current winner
  // first. Each run thus shows which source comes next, and the steps cannot be reordered.
  SmbiosEntryScope smbios;
  smbios.Set(SmbiosStructure(1, 0x1B).String(0x05, "SMBIOS product"));
  script_.wmi = [](const std::string&, const std::string&, int32_t) {
    return Answer({{{"Manufacturer", "Maker"}, {"Model", "WMI model"}}});
  };
  script_.requests[{0x80000000, 0}] = {1, 0x04, ""};
  script_.requests[{0x80000001, 1}] = {1, 0, "DRESMOL model"};
  // Type and revision fail on purpose. The type row must then read "not obtained" and must not be
  // filled from the registry, which does have one.
  script_.requests[{0x80000001, 2}] = {0, 0, ""};
  script_.requests[{0x80000001, 3}] = {0, 0, ""};

  RegistrySeed seed;
  seed.Text(kProductKey, "ModelName", "Registry model")
      .Text(kProductKey, "ModelType", "Registry type")
      .Text(kProductKey, "ModelRev", "");
  std::string error;
  ASSERT_TRUE(seed.Apply(&error)) << error;

  // Each run starts with an empty root, so the rows of one search never mix with the next. The
  // first row is the marker that names the winning source, with attribute 0x08.
  auto run = [] {
    CInfoItem root;
    GetMachineName(&root);
    return Items(root);
  };
  EXPECT_EQ(run(), (std::vector<Item>{{"DRESMOL.DLL", "", 0x08},
                                      {model, "DRESMOL model", 0},
                                      {type, kNotObtained, 0}}));
  // Status 0x01 has none of the bits 0x1C, so the DRESMOL source declines although its model
  // request would still succeed.
  script_.requests[{0x80000000, 0}] = {1, 0x01, ""};
  EXPECT_EQ(run(), (std::vector<Item>{{"REGISTRY", "", 0x08},
                                      {model, "Registry model", 0},
                                      {type, "Registry type", 0}}))
      << "an empty ModelRev adds no revision item";
  // With the key gone the registry source answers 0 and the search moves on to WMI.
  ASSERT_TRUE(DeleteRegistryTree(kProductKey));
  EXPECT_EQ(run(), (std::vector<Item>{{"WMI", "", 0x08},
                                      {model, "Maker WMI model", 0},
                                      {type, kNotObtained, 0}}));
  script_.wmi = nullptr;
  EXPECT_EQ(run(), (std::vector<Item>{{"SMBIOS", "", 0x08},
                                      {model, "SMBIOS product", 0},
                                      {type, kNotObtained, 0}}));
  smbios.Remove(1);
  EXPECT_EQ(run(), (std::vector<Item>{{"NONE", "", 0x08},
                                      {model, kNotObtained, 0},
                                      {type, kNotObtained, 0}}));
}

TEST_F(Collectors, NoneKeepsTypeAndRevisionOfAKeyWithoutModelName) {
  RegistrySeed seed;
  // Without ModelName the registry source does not win, although it has read two values. They
  // appear in the rows all the same, so the sources tried after it must leave the buffers alone
  // when they fail.
  seed.Text(kProductKey, "ModelType", "Type only").Text(kProductKey, "ModelRev", "Rev 3");
  std::string error;
  ASSERT_TRUE(seed.Apply(&error)) << error;
  CInfoItem root;
  GetMachineName(&root);
  EXPECT_EQ(Items(root), (std::vector<Item>{{"NONE", "", 0x08},
                                            {LabelText(kLabelModelName), kNotObtained, 0},
                                            {LabelText(kLabelTypeName), "Type only", 0},
                                            {LabelText(kLabelMasterRevision), "Rev 3", 0}}));
}

}  // namespace
