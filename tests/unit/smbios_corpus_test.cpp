// The SMBIOS collectors over the recorded tables of real machines, each served through
// entry 1 from its raw table (and its dump form giving the same structures). The items
// are written as labelled text and compared with tests/corpus/smbios/NAME.expected. The
// project's own small tables in tests/data/smbios/ go the same way and need no recorded data.
//
// With TAVILON_WRITE_SMBIOS_EXPECTED=1 in the environment the suite writes the expected
// files instead of comparing; tests/corpus/smbios/README.md tells how they were checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "collectors/smbios.h"
#include "frame/host_entries.h"
#include "host/lib/entry_server.h"
#include "host/lib/smbios_source.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tav/platform.h"
#include "tests/support/smbios_run.h"
#include "tests/support/test_files.h"
#include "tests/support/quoted_text.h"

namespace {

// The recorded tables; the suite expects every one of them.
const char* const kTables[] = {
    "ASRock-X570D4U-Ryzen", "ASUS-UX305LA", "Beelink-EQ12", "Cisco-IDS-4235",
    "Dell-Dimension-4400", "Dell-Latitude-D500", "Dell-Latitude-D610", "Dell-OptiPlex-GX110",
    "Dell-PowerApp-web-110", "Dell-PowerEdge-1300", "Dell-PowerEdge-1650",
    "Dell-PowerEdge-1655MC-blade1", "Dell-PowerEdge-1655MC-blade2", "Dell-PowerEdge-1750-A00",
    "Dell-PowerEdge-1750-A07", "Dell-PowerEdge-1800", "Dell-PowerEdge-2450",
    "Dell-PowerEdge-2500", "Dell-PowerEdge-2600", "Dell-PowerEdge-2650", "Dell-PowerEdge-400SC",
    "Dell-PowerEdge-4400", "Dell-PowerEdge-4600", "Dell-PowerEdge-500SC", "Dell-PowerEdge-600SC",
    "Dell-PowerEdge-6450", "Dell-PowerEdge-650", "Dell-PowerEdge-6600", "Dell-PowerEdge-8450",
    "Dell-PowerEdge-R630", "Dell-PowerEdge-SC420", "Dell-PowerVault-755N",
    "Dell-Precision-T7600", "Dell-Precision-WorkStation-390", "Dell-Precision-WorkStation-490",
    "Dell-XPS-13-9365-BIOS1.0.21", "Dell-XPS-13-9365-BIOS99.01.21", "Gigabyte-GA-MA74GMT-S2",
    "Gigabyte-X399-AORUS-XTREME", "HP-ProLiant-BL460c-G1", "HP-ProLiant-DL385-G1-a",
    "HP-ProLiant-DL385-G1-b", "HP-ProLiant-DL385-G1-c", "HP-ProLiant-DL385-G2",
    "HP-ProLiant-DL580-G5", "HP-ProLiant-DL585-G1-a", "HP-ProLiant-DL585-G1-b",
    "HP-ProLiant-DL585-G1-c", "HP-ProLiant-DL585-G2-a", "HP-ProLiant-DL585-G2-b",
    "IBM-x3950-M2-a", "IBM-x3950-M2-b", "Lenovo-ThinkPad-T440s", "Lenovo-ThinkPad-T480s",
    "Lenovo-ThinkPad-T490", "Lenovo-ThinkPad-T61p", "Lenovo-ThinkPad-W510",
    "MSI-MS-7816-H87-G43", "Microsoft-HyperV-Gen1-VM", "Microsoft-Surface-Laptop-3",
    "Parallels-Virtual-Platform", "QEMU-KVM-2009", "Supermicro-H8QG6",
    "Supermicro-SYS-1027R-WRF", "Synology-RS3614xsp", "ThomasKrenn-Supermicro-X9DBL",
    "Toshiba-Satellite-Pro-L70-A", "Unisys-ES3020", "Unisys-ES3040",
    "VMware-Virtual-Platform-2008", "VMware-Virtual-Platform-2017",
};
static_assert(sizeof kTables / sizeof kTables[0] == 71, "recorded tables");

// Child names of the "Characteristics" node as bit numbers: 0 to 63 of the 64-bit field,
// then the two extension bytes. The children come in bit order, so each is looked up
// from the bit after the one before; bits 0 and 1 share one text and read as the first
// of the two still free.
std::string Bits(const CInfoItem& node) {
  const char* const tables[] = {SMBIOSCharacteristicTexts(), SMBIOSExtension1Texts(),
                                SMBIOSExtension2Texts()};
  const int counts[] = {64, 8, 8};
  std::string line[3];
  int table = 0;
  int next = 0;
  for (const CInfoItem* c : node.children()) {
    bool found = false;
    while (table < 3 && !found) {
      for (; next < counts[table] && !found; ++next) {
        const char* text = GetNthString(tables[table], next);
        if (text && c->name() == text) {
          line[table] += " " + std::to_string(next);
          found = true;
        }
      }
      if (!found) {
        ++table;
        next = 0;
      }
    }
    if (!found) line[0] += " ?" + Quoted(c->name());
  }
  return "bios.characteristics:" + line[0] + "\nbios.characteristics.ext1:" + line[1] +
         "\nbios.characteristics.ext2:" + line[2] + "\n";
}

struct Key {
  std::string name;  // item name: label text or literal
  const char* key;
};

std::string KeyOf(const std::vector<Key>& keys, std::string_view name) {
  for (const Key& k : keys) {
    if (k.name == name) return k.key;
  }
  return "?" + Quoted(name);
}

// The items of the six collectors as labelled text, in the order they were made.
std::string Describe(const CInfoItem& root, const CInfoItem* bios, const CInfoItem* board) {
  const std::vector<Key> rootKeys = {{LabelText(kLabelSerialNumber), "serial"},
                                     {"Version", "version"},
                                     {"UUID", "uuid"},
                                     {"Wake-up Type", "wakeup"},
                                     {LabelText(kLabelCase), "chassis"},
                                     {LabelText(kLabelAssetTag), "asset"}};
  const std::vector<Key> biosKeys = {{LabelText(kLabelManufacturer), "bios.vendor"},
                                     {LabelText(kLabelVersion), "bios.version"},
                                     {LabelText(kLabelDate), "bios.date"},
                                     {LabelText(kLabelSize), "bios.size"}};
  const std::vector<Key> boardKeys = {{LabelText(kLabelManufacturer), "board.manufacturer"},
                                      {LabelText(kLabelTypeName), "board.product"},
                                      {LabelText(kLabelVersion), "board.version"},
                                      {LabelText(kLabelSerialNumber), "board.serial"}};
  std::string out;
  for (const CInfoItem* c : root.children()) {
    out += KeyOf(rootKeys, c->name()) + ": " + Quoted(c->value()) + "\n";
  }
  out += bios ? "bios: present\n" : "bios: absent\n";
  if (bios) {
    for (const CInfoItem* c : bios->children()) {
      if (c->name() == "Characteristics") {
        out += Bits(*c);
      } else {
        out += KeyOf(biosKeys, c->name()) + ": " + Quoted(c->value()) + "\n";
      }
    }
  }
  out += board ? "board: present\n" : "board: absent\n";
  if (board) {
    for (const CInfoItem* c : board->children()) {
      out += KeyOf(boardKeys, c->name()) + ": " + Quoted(c->value()) + "\n";
    }
  }
  return out;
}

// The walk of the table: what the collectors could be served.
std::string DescribeWalk(const SmbiosTable& t) {
  std::string out = "structures: " + std::to_string(t.structures().size()) + "\n";
  for (const std::string& w : t.warnings()) out += "warning: " + w + "\n";
  return out;
}

std::string ExpectedPath(const std::string& name) {
  return JoinPath(JoinPath(JoinPath(JoinPath(TAVILON_TEST_SOURCE_DIR, "tests"), "corpus"),
                           "smbios"),
                  name + ".expected");
}

// Loads BASE.dmi and BASE.dump, serves the raw table through entry 1, runs the collectors
// and compares what they made with the expected file (or writes it in write mode).
void CheckTable(const std::string& base, const std::string& expected, const std::string& name) {
  SmbiosTable table;
  std::string error;
  ASSERT_TRUE(table.LoadFile(base + ".dmi", &error)) << error;
  EXPECT_EQ(table.version(), "") << "a raw table has no entry point";

  SmbiosTable dump;
  ASSERT_TRUE(dump.LoadFile(base + ".dump", &error)) << error;
  EXPECT_FALSE(dump.version().empty());
  EXPECT_EQ(dump.raw(), table.raw());
  ASSERT_EQ(dump.structures().size(), table.structures().size());
  for (size_t i = 0; i < table.structures().size(); ++i) {
    EXPECT_EQ(dump.structures()[i].offset, table.structures()[i].offset);
    EXPECT_EQ(dump.structures()[i].size, table.structures()[i].size);
    EXPECT_EQ(dump.structures()[i].type, table.structures()[i].type);
  }

  const HostEntry1 saved = HostEntries().entry1;
  EntryServer server;
  ServeSmbiosTable(server, table);
  HostEntries().entry1 = EntryServer::Entry1();
  SmbiosCollectorsRun run;
  HostEntries().entry1 = saved;

  // Every request was for the first structure of types 0 to 3.
  for (const EntryCall& call : server.CallsTo(1)) {
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_LE(std::stoi(call.args[0]), 3);
    EXPECT_EQ(call.args[1], "0");
  }

  const std::string actual = DescribeWalk(table) + Describe(run.root, run.bios.get(), run.board.get());
  if (EnvSwitchOn("TAVILON_WRITE_SMBIOS_EXPECTED")) {
    WriteFileBytes(expected, actual);
    GTEST_SKIP() << "wrote " << expected;
  }
  ASSERT_TRUE(FileExists(expected)) << expected << " is missing";
  EXPECT_EQ(actual, ReadFileBytes(expected)) << name;
}

class SmbiosCorpus : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    corpus_ = CorpusDir();
    TAV_NEED_CORPUS(corpus_, "the SMBIOS corpus suite");
  }

  std::string corpus_;
};

TEST_P(SmbiosCorpus, ItemsMatchTheExpectedFile) {
  const std::string name = GetParam();
  CheckTable(JoinPath(JoinPath(corpus_, "smbios"), name), ExpectedPath(name), name);
}

// The project's own tables (samples/make_smbios_tables.py), with their expected files
// beside them: the main paths of the walk and the collectors on every machine.
const char* const kProjectTables[] = {"veltran-sm3", "veltran-legacy", "veltran-cut"};

std::string ProjectTablePath(const std::string& name) {
  return JoinPath(
      JoinPath(JoinPath(JoinPath(TAVILON_TEST_SOURCE_DIR, "tests"), "data"), "smbios"), name);
}

class SmbiosProjectTables : public ::testing::TestWithParam<const char*> {};

TEST_P(SmbiosProjectTables, ItemsMatchTheExpectedFile) {
  const std::string name = GetParam();
  CheckTable(ProjectTablePath(name), ProjectTablePath(name) + ".expected", name);
}

std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string out;
  for (const char* p = info.param; *p; ++p) {
    char c = *p;
    bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    out += word ? c : '_';
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Recorded, SmbiosCorpus, ::testing::ValuesIn(kTables), TestName);
INSTANTIATE_TEST_SUITE_P(Project, SmbiosProjectTables, ::testing::ValuesIn(kProjectTables),
                         TestName);

TEST(SmbiosCorpusFolder, HoldsEveryTableOfTheSuite) {
  const std::string corpus = CorpusDir();
  TAV_NEED_CORPUS(corpus, "the SMBIOS corpus suite");
  for (const char* name : kTables) {
    const std::string base = JoinPath(JoinPath(corpus, "smbios"), name);
    EXPECT_TRUE(FileExists(base + ".dmi")) << base;
    EXPECT_TRUE(FileExists(base + ".dump")) << base;
  }
}

}  // namespace
