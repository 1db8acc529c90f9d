// GetComputerInfo through the plug-in's exports: the tree and its order, the log lines,
// the sources of the machine name, the lifetime of trees and of the host's answer trees.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/lib/answer_files.h"
#include "host/lib/entry_server.h"
#include "host/lib/module_loader.h"
#include "host/lib/smbios_source.h"
#include "items/archive.h"
#include "items/info_item.h"
#include "tests/support/counted_item.h"
#include "tests/support/debug_capture.h"
#include "tests/support/item_rows.h"
#include "tests/support/log_record.h"
#include "tests/support/registry_seed.h"
#include "tests/support/smbios_builder.h"
#include "tests/support/test_files.h"

namespace {

// Labels in code page 932, as the host receives them.
const std::string kMachineInfo = "\x8B\x40\x8E\xED\x8F\xEE\x95\xF1";     // 機種情報
const std::string kModelName = "\x8B\x40\x8E\xED\x96\xBC";               // 機種名
const std::string kTypeName = "\x8C\x5E\x96\xBC";                        // 型名
const std::string kRevision = "\x83\x7D\x83\x58\x83\x5E\x83\x8A\x83\x72\x83\x57\x83\x87\x83\x93";
const std::string kNotObtained =
    "\x8E\xE6\x93\xBE\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";
const std::string kUserInfo = "\x83\x86\x81\x5B\x83\x55\x8F\xEE\x95\xF1";  // ユーザ情報
const std::string kAssetInfo = "\x8E\x91\x8E\x59\x8F\xEE\x95\xF1";         // 資産情報
const std::string kSerial = "\x83\x56\x83\x8A\x83\x41\x83\x8B\x94\xD4\x8D\x86";  // シリアル番号
const std::string kCase = "\x83\x50\x81\x5B\x83\x58";                      // ケース
const std::string kAssetTag = "\x83\x41\x83\x5A\x83\x62\x83\x67\x83\x5E\x83\x4F";  // アセットタグ
const std::string kBiosInfo = "BIOS\x8F\xEE\x95\xF1";                      // BIOS情報
const std::string kBoardInfo =
    "\x83\x7D\x83\x55\x81\x5B\x83\x7B\x81\x5B\x83\x68\x8F\xEE\x95\xF1";    // マザーボード情報
const std::string kZbeInfo = "ZBE\x8F\xEE\x95\xF1";                        // ZBE情報

// RegistryOnly and the test with every source write their values under this key; the tests that
// need the registry silent remove it through NoProductKey.
const char kProductKey[] = "SOFTWARE\\Veltran\\Kelvoran";

using Node = std::tuple<int, std::string, std::string, uint32_t>;  // depth, name, value, word

// The tree depth first, each item before its children.
std::vector<Node> Flatten(const CInfoItem& root) {
  std::vector<Node> out;
  // An explicit stack takes the place of recursion; each entry carries the depth its item will be
  // reported at.
  std::vector<std::pair<const CInfoItem*, int>> pending{{&root, 0}};
  while (!pending.empty()) {
    // The pair is copied out before pop_back removes it, and the pushes below may move the
    // vector's storage.
    auto [item, depth] = pending.back();
    pending.pop_back();
    out.emplace_back(depth, item->name(), item->value(), item->attributes());
    const auto& c = item->children();
    // Children are pushed last to first so that the first one is popped next. With children A and
    // B, B is pushed and then A; A comes off, its own children go on top of B, and B follows after
    // all of them.
    for (auto it = c.rbegin(); it != c.rend(); ++it) pending.emplace_back(*it, depth + 1);
  }
  return out;
}

// The depth is written as 1 whatever item is passed, so the rows of a nested group, such as the
// ZBE item, also start with 1.
std::vector<Node> TopLevel(const CInfoItem& root) {
  std::vector<Node> out;
  for (const CInfoItem* c : root.children())
    out.emplace_back(1, c->name(), c->value(), c->attributes());
  return out;
}

// The clearing trace that destroying the item's children writes.
std::string Trace(const CInfoItem& item) {
  std::string out;
  // The parent's name and value are written once for each child, not the child's own. An item R
  // with value v and two childless children gives "R  v><R" on two lines, and an item without
  // children gives nothing.
  for (const CInfoItem* c : item.children()) {
    out += std::string(item.name()) + "  " + std::string(item.value()) + ">";
    out += Trace(*c);
    out += "<" + std::string(item.name()) + "\n";
  }
  return out;
}

// Gives the serialized bytes of the tree as a string, so that two trees can be compared by content
// after one of them is gone.
std::string Stored(const CInfoItem& root) {
  CMemorySink sink;
  {
    // The inner block ends the archive before the sink is read, and Flush has by then pushed out
    // what the archive still buffered.
    CArchive ar(sink, CArchive::store);
    // Store is not a const method, hence the cast; the tests go on comparing the same tree
    // afterwards.
    const_cast<CInfoItem&>(root).Store(ar);
    ar.Flush();
  }
  return std::string(sink.bytes().begin(), sink.bytes().end());
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The lines that the SMBIOS collectors log in one run, in order, whether or not a table answers:
// the test without entries expects them too. kBiosInfo has to be defined above this list, because
// globals of one file are initialized in the order of their definitions.
const std::vector<std::string> kSmbiosLines = {
    "SMBIOSGetMachineSerial",  "SMBIOSGetMachineSerial:Exit",
    "SMBIOSGetMachineInfo",    "SMBIOSGetMachineInfo:Exit",
    "SMBIOSGetWakeupType",     "SMBIOSGetWakeupType:Exit",
    "SMBIOSGetCaseType",       "SMBIOSGetCaseType:Exit",
    "SMBIOSGetAssetTag",       "SMBIOSGetAssetTag:Exit",
    "SMBIOSGetBIOSInformation", "        SMBIOS - " + kBiosInfo,
    "SMBIOSGetBIOSInformation:Exit", "        SMBIOS - MB Information",
    "        SMBIOS - MB Information:Exit"};
const std::vector<std::string> kZbeLines = {"        ZBE Information",
                                            "        ZBE Information - FIN"};

// The host's answer items count their destruction here: the plug-in destroys them through
// their slot 1, flag 1.
int g_hostItemsDestroyed = 0;

// A small table of the four structure types the collectors read.
std::vector<uint8_t> SmallTable() {
  // The second argument is the length of the structure's fixed part, and each setter takes an
  // offset from the structure's start. The expected rows in the tests below depend on these
  // values.
  SmbiosStructure bios(0, 0x18);
  bios.String(0x04, "Vendor").String(0x05, "1.02").String(0x08, "12/31/2005");
  bios.Byte(0x09, 7).Dword(0x0A, 0x00000880).Byte(0x12, 0x01).Byte(0x13, 0x01);
  SmbiosStructure system(1, 0x1B);
  // The byte at 0x08 is the first of the sixteen UUID bytes, so the tree shows "11 00 00" and so
  // on. The byte at 0x18 is the wake-up type, and 6 reads as "Power Switch".
  system.String(0x04, "Maker").String(0x05, "Product").String(0x06, "Ver")
      .String(0x07, "SER123").Byte(0x08, 0x11).Byte(0x18, 6);
  SmbiosStructure board(2, 0x08);
  board.String(0x04, "Board maker").String(0x05, "B-1").String(0x06, "r1").String(0x07, "BS");
  SmbiosStructure chassis(3, 0x15);
  // Chassis type 0x0A is shown as "Notebook", and the string at 0x08 becomes the asset tag.
  chassis.Byte(0x05, 0x0A).String(0x08, "TAG-9");
  // Type 127 is the SMBIOS end-of-table structure.
  SmbiosStructure end(127, 4);
  return SmbiosTableBytes({bios, system, board, chassis, end});
}

// Loading is left to each test, because the registry has to be seeded or emptied before the module
// reads it. A test arranges its sources, calls Load, then inspects the tree and the log.
class Pipeline : public ::testing::Test {
 protected:
  // The counter is a global shared by all tests of this fixture, so each one starts it from zero.
  void SetUp() override { g_hostItemsDestroyed = 0; }
  void TearDown() override {
    // A test can end before it loaded the module, for example when the product key cannot be
    // removed; there is then nothing to clear or stop.
    if (module_.handle) {
      module_.SetCTEntryPoint(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      module_.StopDLL();
    }
    module_.Unload();
  }

  // Loads the plug-in (after any registry seed: the store reads it at first use) and
  // hands it the server's entries 1, 4 and 6.
  void Load(bool entries = true) {
    std::string error;
    ASSERT_TRUE(module_.Load(&error)) << error;
    if (entries) {
      module_.SetCTEntryPoint(EntryServer::Entry1(), nullptr, nullptr, EntryServer::Entry4(),
                              nullptr, EntryServer::Entry6());
    }
    module_.StartDLL();
    // Drops the line that StartDLL logged, so that a test's first Lines() holds the output of its
    // own calls.
    log_.Lines();
  }

  // No product key: what a run that stopped half-way left goes first.
  static bool NoProductKey() { return DeleteRegistryTree(kMakerKey); }

  // Every source answers: the extension (present, machine-name route open), the registry
  // key, WMI for both classes with two asset instances, and the four structures.
  void ServeEverySource(std::vector<uint8_t>* tableBytes, SmbiosTable* table) {
    *tableBytes = SmallTable();
    // The bytes and the table live with the caller, so they outlast this method and are still
    // there for the collections the caller runs next.
    std::string error;
    ASSERT_TRUE(table->LoadRaw(*tableBytes, &error)) << error;
    ServeSmbiosTable(server_, *table);
    // The answer is a fresh tree that the plug-in takes over and destroys. A class or namespace
    // that matches neither branch gets a bare root without instances.
    server_.onEntry4 = [](const std::string& ns, const std::string& cls, int32_t) {
      CInfoItem* root = new CountedItem(&g_hostItemsDestroyed);
      auto instance = [root](std::vector<std::pair<std::string, std::string>> props) {
        // Root, instances and properties are all CountedItem objects, so the destruction count
        // shows whether the whole answer was freed.
        CInfoItem* i = new CountedItem(&g_hostItemsDestroyed);
        // The kind marks tell instances from properties; the plug-in builds its asset groups from
        // items marked as instances.
        i->set_attributes(kKindInstance);
        root->AppendChild(i);
        for (auto& p : props) {
          CInfoItem* n = new CountedItem(&g_hostItemsDestroyed);
          n->SetNameValue(p.first, p.second);
          n->set_attributes(kKindProperty);
          i->AppendChild(n);
        }
      };
      if (cls == "QK_AssetInfo" && ns == "\\\\.\\root\\QK_WMI") {
        instance({{"UserName", "Hanako"}, {"Phone", "1"}, {"Place", "2F"},
                  {"Department", "Dev"}, {"Position", "Lead"}, {"AssetNo", "A-1"},
                  {"Lease", "20051231000000.000000+540"}});
        // The second instance leaves out most properties, yet it must still produce its own pair
        // of user and asset groups.
        instance({{"UserName", "Jiro"}, {"Lease", "19800101000000.000000+000"}});
      } else if (cls == "Win32_ComputerSystem") {
        // Maker and model are joined with a blank when WMI names the machine: "WMI maker WMI
        // model".
        instance({{"Manufacturer", "WMI maker"}, {"Model", "WMI model"}});
      }
      return root;
    };
    // Answers go out through status or through text, depending on the request. A return of 1 means
    // answered and 0 means refused.
    server_.onEntry6 = [](uint32_t code, uint32_t index, uint32_t* status, char* text,
                          uint32_t length) -> int32_t {
      // snprintf cuts the text to the caller's buffer and keeps the terminator.
      auto put = [&](const char* t) { snprintf(text, length, "%s", t); };
      // 0x1D has bit 0 set, which reports the extension as present, and the higher bits that open
      // its machine-name route. The case with 0x1C below differs from it by bit 0 alone.
      if (code == 0x80000000 && index == 0) *status = 0x1D;
      else if (code == 0x80000001 && index == 1) put("DRESMOL model");
      else if (code == 0x80000001 && index == 2) put("DRESMOL type");
      else if (code == 0x80000001 && index == 3) put("DRESMOL rev");
      else if (code == 0x80000002 && index == 4) put("ZBE BIOS");
      else if (code == 0x80000002 && index == 2) *status = 0x1A2;
      else if (code == 0x80000002 && index == 3) *status = 0x1234;
      else return 0;
      return 1;
    };
  }

  LogRecord log_{"pipeline-log"};  // outlives the module
  TavilonModule module_;
  EntryServer server_;
};

TEST_F(Pipeline, NoEntriesNoRegistryKeyGivesTheFourFixedItemsAndEveryLogLine) {
  // A key left on the machine would name it from the registry, and the expected "NONE" would not
  // appear.
  ASSERT_TRUE(NoProductKey()) << kProductKey << " cannot be removed";
  Load(false);
  DebugCapture capture;
  const CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  // The list is complete: the root, the item naming the source, and the model and type marked as
  // not obtained. A missing revision gives no item at all, unlike a missing type.
  EXPECT_EQ(Flatten(*root), (std::vector<Node>{{0, kMachineInfo, "", 0},
                                               {1, "NONE", "", 0x08},
                                               {1, kModelName, kNotObtained, 0},
                                               {1, kTypeName, kNotObtained, 0}}));
  EXPECT_EQ(log_.Lines(),
            Concat({{"GetMachineName", "SMBIOSGetMachineName", "SMBIOSGetMachineName:Exit",
                     "...NONE", "        Fin", "      WMI Call:QK_WMI", "      WMI Exit:QK_WMI"},
                    kSmbiosLines,
                    kZbeLines}));
  EXPECT_EQ(capture.Text(), "") << "the root that StartDLL made had no children";
}

TEST_F(Pipeline, EverySourcePresentGivesTheWholeTreeInItsOrder) {
  std::vector<uint8_t> bytes;
  SmbiosTable table;
  ServeEverySource(&bytes, &table);
  RegistrySeed seed;
  // The registry holds a model name as well, so the rows below also prove that the extension is
  // preferred to it.
  seed.Text(kProductKey, "ModelName", "Registry model");
  std::string error;
  ASSERT_TRUE(seed.Apply(&error)) << error;
  Load();
  const CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), kMachineInfo);
  // The user and asset groups appear twice, one pair for each of the two asset instances, and the
  // pairs stand before the serial number.
  EXPECT_EQ(TopLevel(*root),
            (std::vector<Node>{{1, "DRESMOL.DLL", "", 0x08},
                               {1, kModelName, "DRESMOL model", 0},
                               {1, kTypeName, "DRESMOL type", 0},
                               {1, kRevision, "DRESMOL rev", 0},
                               {1, kUserInfo, "", 0},
                               {1, kAssetInfo, "", 0},
                               {1, kUserInfo, "", 0},
                               {1, kAssetInfo, "", 0},
                               {1, kSerial, "SER123", 0},
                               {1, "Version", "Ver", 0x20},
                               {1, "UUID", "11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ", 0},
                               {1, "Wake-up Type", "Power Switch", 0x20},
                               {1, kCase, "Notebook", 0x20},
                               {1, kAssetTag, "TAG-9", 0x20},
                               {1, kBiosInfo, "", 0x20},
                               {1, kBoardInfo, "", 0x20},
                               {1, kZbeInfo, kNotObtained, 0x20}}));
  // The ZBE group is the last item. Its own value is the not-obtained text even though its
  // children below carry real answers.
  const CInfoItem* zbe = root->children().back();
  EXPECT_EQ(TopLevel(*zbe), (std::vector<Node>{{1, "BIOS Name", "ZBE BIOS", 0},
                                               {1, "BIOS Version", "0x01A2", 0},
                                               {1, "Machine Type", "0x00001234", 0}}));
  // No SMBIOSGetMachineName line is expected: the extension named the machine, so the later
  // sources were not tried.
  EXPECT_EQ(log_.Lines(),
            Concat({{"GetMachineName", "...FROM DRESMOL", "        Fin", "      WMI Call:QK_WMI",
                     "      Get BROSTAL Information...", "      WMI Exit:QK_WMI"},
                    kSmbiosLines,
                    kZbeLines}));
  // One root, two instances, seven and two properties make 12. An answer for Win32_ComputerSystem
  // would add four more, so the count also shows that WMI was not asked for the name.
  EXPECT_EQ(g_hostItemsDestroyed, 1 + 2 + 7 + 2) << "the one asset answer, destroyed whole";
}

// Which source names the machine when the ones before it fail, and what the tree and the
// log then begin (or end) with.
class PipelineSources;
struct SourceCase {
  const char* name;
  // Runs before the module is loaded, so it can seed the registry as well as set the server's
  // handlers.
  void (*arrange)(PipelineSources&);
  bool entries;         // hands the plug-in entries 1, 4 and 6
  bool noProductKey;    // requires the machine to be without the product key
  std::vector<Node> top;  // the first top-level items
  bool whole;             // and nothing after them
  std::string last;       // the last top-level item's name, when not empty
  // The first and last log lines to expect. An empty list matches any log, for cases where those
  // lines prove nothing new.
  std::vector<std::string> logHead, logTail;
  const char* why;
};

// Adds to the fixture the storage that the arrange functions fill, so the seed, the bytes and the
// table last until the test object is destroyed. The functions are static and public because the
// case table outside the class takes their addresses.
class PipelineSources : public Pipeline, public ::testing::WithParamInterface<SourceCase> {
 public:
  static void RegistryOnly(PipelineSources& t) {
    t.seed_.Text(kProductKey, "ModelName", "KV-100").Text(kProductKey, "ModelType", "KV-100A")
        .Text(kProductKey, "ModelRev", "03");
    std::string error;
    // A failed assertion returns from this function alone; the test body asks HasFatalFailure
    // afterwards to stop as well.
    ASSERT_TRUE(t.seed_.Apply(&error)) << error;
  }
  static void WithoutTheExtension(PipelineSources& t) {
    t.ServeEverySource(&t.bytes_, &t.table_);
    // Entry 6 is still handed to the plug-in; what is taken away is the handler behind it.
    t.server_.onEntry6 = nullptr;
  }
  static void SmbiosOnly(PipelineSources& t) {
    // Builds on the previous arrangement and removes WMI's answers too, which leaves SMBIOS as the
    // one source that can name the machine.
    WithoutTheExtension(t);
    t.server_.onEntry4 = nullptr;
  }
  // Status 0x1C: the machine-name route of the extension is open, the extension itself is
  // not reported present (bit 0), so the name comes from it and no ZBE group is made.
  static void NameRouteWithoutTheExtensionGroup(PipelineSources& t) {
    t.ServeEverySource(&t.bytes_, &t.table_);
    // The full handler is copied before it is replaced, and the new one captures the copy by
    // value, since this local is gone when the plug-in calls.
    auto every = t.server_.onEntry6;
    t.server_.onEntry6 = [every](uint32_t code, uint32_t index, uint32_t* status, char* text,
                                 uint32_t length) -> int32_t {
      if (code == 0x80000000) {
        *status = 0x1C;
        return 1;
      }
      // Indexes 2 and 3, the type and the revision, are refused. The tree then shows the type as
      // not obtained and has no revision item.
      if (code == 0x80000001 && index != 1) return 0;  // only the model name
      return every(code, index, status, text, length);
    };
  }

 protected:
  RegistrySeed seed_;
  std::vector<uint8_t> bytes_;
  SmbiosTable table_;
};

TEST_P(PipelineSources, NameTheMachineInOrderOfPrecedence) {
  const SourceCase& c = GetParam();
  // Required where the registry would otherwise win over the source under test.
  if (c.noProductKey) {
    ASSERT_TRUE(NoProductKey()) << kProductKey << " cannot be removed";
  }
  c.arrange(*this);
  // Without this the test would load the module with its sources half arranged.
  if (HasFatalFailure()) return;
  Load(c.entries);
  const CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  if (c.whole) {
    // Flatten also reports the root, so its row is put in front of the expected items. Comparing
    // the flattened tree further shows that none of these items has children.
    std::vector<Node> whole{{0, kMachineInfo, "", 0}};
    whole.insert(whole.end(), c.top.begin(), c.top.end());
    EXPECT_EQ(Flatten(*root), whole) << c.why;
  } else {
    std::vector<Node> top = TopLevel(*root);
    // Guards the iterator arithmetic below, which needs at least as many items as the case lists.
    ASSERT_GE(top.size(), c.top.size());
    EXPECT_EQ(std::vector<Node>(top.begin(), top.begin() + c.top.size()), c.top) << c.why;
    // The last item is the board group when the ZBE group is absent, as it is whenever bit 0 of
    // the status is not reported.
    if (!c.last.empty()) {
      EXPECT_EQ(std::get<1>(top.back()), c.last) << "no extension, no group";
    }
  }
  std::vector<std::string> lines = log_.Lines();
  // The sum, not the larger of the two, is required, so that the head and the tail cannot cover
  // the same lines.
  ASSERT_GE(lines.size(), c.logHead.size() + c.logTail.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.logHead.size()), c.logHead);
  EXPECT_EQ(std::vector<std::string>(lines.end() - c.logTail.size(), lines.end()), c.logTail);
}

// The cases walk down the precedence: extension, registry, WMI, SMBIOS. The WMI and SMBIOS cases
// demand a machine without the product key, while the registry case seeds the key itself and hands
// over no entries, so its four items are the whole tree.
std::vector<SourceCase> SourceCases() {
  return {
      {"NameRouteWithoutTheExtensionGroup", &PipelineSources::NameRouteWithoutTheExtensionGroup,
       true, false,
       {{1, "DRESMOL.DLL", "", 0x08},
        {1, kModelName, "DRESMOL model", 0},
        {1, kTypeName, kNotObtained, 0},
        {1, kUserInfo, "", 0}},
       false, kBoardInfo, {}, kZbeLines, "no revision item"},
      {"RegistryAlone", &PipelineSources::RegistryOnly, false, false,
       {{1, "REGISTRY", "", 0x08},
        {1, kModelName, "KV-100", 0},
        {1, kTypeName, "KV-100A", 0},
        {1, kRevision, "03", 0}},
       true, "", {"GetMachineName", "...REGISTRY", "        Fin"}, {}, "the registry's three values"},
      {"WmiWhenTheEarlierSourcesFail", &PipelineSources::WithoutTheExtension, true, true,
       {{1, "WMI", "", 0x08}, {1, kModelName, "WMI maker WMI model", 0}, {1, kTypeName, kNotObtained, 0}},
       false, kBoardInfo, {}, {}, "WMI's maker and model"},
      {"SmbiosWhenWmiFailsToo", &PipelineSources::SmbiosOnly, true, true,
       {{1, "SMBIOS", "", 0x08}, {1, kModelName, "Product", 0}, {1, kTypeName, kNotObtained, 0}},
       false, "",
       {"GetMachineName", "SMBIOSGetMachineName", "SMBIOSGetMachineName:Exit", "...SMBIOS",
        "        Fin"},
       {}, "the system structure's product name"},
  };
}

// The name becomes part of the test's name, so it has to be unique among the cases and made of
// letters, digits or underscores.
std::string SourceCaseName(const ::testing::TestParamInfo<SourceCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Sources, PipelineSources, ::testing::ValuesIn(SourceCases()),
                         SourceCaseName);

TEST_F(Pipeline, TwoCallsBuildTwoWholeTreesAndTheFirstIsDestroyed) {
  std::vector<uint8_t> bytes;
  SmbiosTable table;
  ServeEverySource(&bytes, &table);
  Load();
  const CInfoItem* first = module_.GetComputerInfo();
  ASSERT_NE(first, nullptr);
  // Bytes, trace and nodes are copied out now, because the second call destroys this tree and
  // leaves the pointer dangling.
  const std::string firstStored = Stored(*first);
  const std::string firstTrace = Trace(*first);
  const std::vector<Node> firstNodes = Flatten(*first);
  // Makes sure the comparison covers a full tree and not two equally empty ones.
  ASSERT_GT(firstNodes.size(), 40u);
  const std::vector<std::string> firstLines = log_.Lines();
  // The first call has already destroyed its own WMI answer; from here the count belongs to the
  // second call.
  g_hostItemsDestroyed = 0;

  DebugCapture capture;
  const CInfoItem* second = module_.GetComputerInfo();
  ASSERT_NE(second, nullptr);
  // The trace of the first tree comes first: every node of it was emptied and destroyed
  // before anything of the second call ran.
  const std::string trace = capture.Text();
  // Only the beginning is compared, since the second call goes on to write the trace of the host
  // answer it destroys.
  EXPECT_EQ(trace.substr(0, firstTrace.size()), firstTrace);
  EXPECT_EQ(Flatten(*second), firstNodes) << "built from scratch, the same sources";
  EXPECT_EQ(Stored(*second), firstStored);
  EXPECT_EQ(g_hostItemsDestroyed, 12) << "the second call's answer, destroyed too";
  EXPECT_EQ(log_.Lines(), firstLines) << "one call's lines, once";
}

TEST_F(Pipeline, ManyAssetInstancesGivePairsInOrderBeforeTheSerial) {
  std::vector<uint8_t> bytes;
  SmbiosTable table;
  ServeEverySource(&bytes, &table);
  server_.onEntry4 = [](const std::string&, const std::string& cls, int32_t) -> CInfoItem* {
    // Here a class without an answer gives a null pointer instead of an empty root, and the
    // plug-in has to accept both.
    if (cls != "QK_AssetInfo") return nullptr;
    CInfoItem* root = new CountedItem(&g_hostItemsDestroyed);
    for (int i = 0; i < 5; ++i) {
      CInfoItem* instance = root->AddChild("", "");
      instance->set_attributes(kKindInstance);
      instance->AddChild("AssetNo", "N" + std::to_string(i))->set_attributes(kKindProperty);
      // A property directly under the root, between two instances. It must neither produce a pair
      // of its own nor disturb the order of the others.
      root->AddChild("between", "")->set_attributes(kKindProperty);  // not an instance
    }
    return root;
  };
  Load();
  const CInfoItem* root = module_.GetComputerInfo();
  std::vector<const CInfoItem*> top(root->children().begin(), root->children().end());
  // Four items name the machine, five instances give ten groups, and one serial follows: 15 items,
  // the last of them read at index 14.
  ASSERT_GE(top.size(), 4u + 10u + 1u);
  for (int i = 0; i < 5; ++i) {
    // Pair i stands at 4 + 2i and 5 + 2i, right after the source, model, type and revision items.
    // The last pair, i = 4, takes 12 and 13.
    EXPECT_EQ(top[4 + 2 * i]->name(), kUserInfo);
    EXPECT_EQ(top[5 + 2 * i]->name(), kAssetInfo);
    EXPECT_EQ(top[5 + 2 * i]->first_child()->value(), "N" + std::to_string(i));
  }
  EXPECT_EQ(top[14]->name(), kSerial);
}

TEST_F(Pipeline, BeforeStartAndAfterStopACallMakesItsOwnRoot) {
  std::string error;
  // Calls the module's Load directly, not the fixture's, so neither StartDLL nor SetCTEntryPoint
  // has run when the tree is asked for.
  ASSERT_TRUE(module_.Load(&error)) << error;
  const CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), kMachineInfo);
  EXPECT_EQ(root->child_count(), 3u);
  module_.StopDLL();
  std::vector<std::string> lines = log_.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "TAVILON.DLL Stop DLL");
  // The clearing line appears although StartDLL was not called: the collection made a root, and
  // StopDLL had that tree to clear.
  EXPECT_EQ(lines.back(), "GELMOSK.DLL Clear All Memory");
  // The old pointer is replaced at once, as its tree went with StopDLL. TearDown stops the module
  // again and so clears this new one.
  root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->child_count(), 3u);
}

// A recorded machine: its SMBIOS table, two asset instances and the extension, served from
// answer files as tavilon-info serves them. The stored form of the tree is compared with a
// file that the first run wrote (TAVILON_WRITE_TREE_EXPECTED=1), so both builds must give
// the same bytes.
TEST_F(Pipeline, RecordedMachineStoresTheExpectedBytes) {
  const std::string corpus = CorpusDir();
  TAV_NEED_CORPUS(corpus, "the recorded machine");
  // The expected tree names SMBIOS as the source, which a registry key would override.
  ASSERT_TRUE(NoProductKey()) << kProductKey << " cannot be removed";
  SmbiosTable table;
  std::string error;
  ASSERT_TRUE(table.LoadFile(
      JoinPath(JoinPath(corpus, "smbios"), "Lenovo-ThinkPad-T480s.dmi"), &error))
      << error;
  ServeSmbiosTable(server_, table);
  WmiAnswers wmi;
  // The values cover the forms an answer can take: text outside ASCII, null, a number in place of
  // a string, and a string with quotes and blanks inside it. The raw literal leaves the
  // backslashes for the JSON reader, so the namespace arrives as root\QK_WMI.
  ASSERT_TRUE(wmi.LoadText(R"({"namespaces": {"root\\QK_WMI": {"QK_AssetInfo": [
      {"UserName": "山田 太郎", "Phone": "03-0000-0000", "Place": "本社 3F",
       "Department": "情報システム部", "Position": null, "AssetNo": "PC-0042",
       "Lease": "20051231000000.000000+540"},
      {"UserName": "\"  Guest  \"", "AssetNo": 1234, "Lease": "19800101000000.000000+000"}
    ]}}})",
                           "wmi.json", &error))
      << error;
  // The handlers hold references to wmi and ext, which are locals; every collection therefore has
  // to run before this body ends.
  server_.onEntry4 = [&wmi](const std::string& ns, const std::string& cls, int32_t) {
    return wmi.Query(ns, cls);
  };
  BiosExtAnswers ext;
  // Status 0x01 reports the extension as present but leaves the machine-name route closed, so
  // there is a ZBE group while the name comes from SMBIOS. Numbers may be given as hexadecimal
  // text or as plain JSON numbers.
  ASSERT_TRUE(ext.LoadText(R"({"requests": [
      {"code": "0x80000000", "index": 0, "status": "0x01"},
      {"code": "0x80000002", "index": 4, "text": "N22ET52W"},
      {"code": "0x80000002", "index": 2, "status": 297},
      {"code": "0x80000002", "index": 3, "ok": false, "status": 7}]})",
                           "bios-ext.json", &error))
      << error;
  server_.onEntry6 = [&ext](uint32_t code, uint32_t index, uint32_t* status, char* text,
                            uint32_t length) {
    return ext.Request(code, index, status, text, length);
  };
  Load();
  const CInfoItem* root = module_.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"SMBIOS", kModelName, kTypeName, kUserInfo,
                                             kAssetInfo, kUserInfo, kAssetInfo, kSerial,
                                             "Version", "UUID", "Wake-up Type", kCase,
                                             kAssetTag, kBiosInfo, kBoardInfo, kZbeInfo}));
  // The BIOS name and version remain. The request for index 3 has "ok": false, so its status of 7
  // must not turn into an item.
  EXPECT_EQ(root->children().back()->child_count(), 2u) << "the machine type request fails";

  const std::string stored = Stored(*root);
  const std::string expected = JoinPath(
      JoinPath(JoinPath(JoinPath(TAVILON_TEST_SOURCE_DIR, "tests"), "integration"), "data"),
      "Lenovo-ThinkPad-T480s.tree");
  // A run that writes the file reports itself as skipped, because it has compared nothing.
  if (EnvSwitchOn("TAVILON_WRITE_TREE_EXPECTED")) {
    WriteFileBytes(expected, stored);
    GTEST_SKIP() << "wrote " << expected;
  }
  // A missing file fails the test, so the comparison cannot drop out unnoticed.
  ASSERT_TRUE(FileExists(expected)) << expected;
  if (stored != ReadFileBytes(expected)) {
    // This run's bytes are kept in a temporary file so that the two trees can be compared by hand.
    const std::string actual = TempPath("tree") + ".tree";
    WriteFileBytes(actual, stored);
    ADD_FAILURE() << "the stored tree differs from " << expected << "; this run's is "
                  << actual;
  }
}

}  // namespace
