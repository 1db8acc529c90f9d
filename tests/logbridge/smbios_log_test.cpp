// The log lines of the SMBIOS collectors, as the host's core module receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors/smbios.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "tests/support/log_record.h"
#include "tests/support/smbios_entry.h"
#include "tests/support/smbios_run.h"
#include "tests/support/test_files.h"

namespace {

class SmbiosLog : public ::testing::Test {
 protected:
  // All six collectors, in the order the pipeline runs them.
  void RunAll() { SmbiosCollectorsRun run; }

  // Declared before log_ so that the module is placed before the record starts and removed after
  // it ends.
  PlacedCoreModule module_;
  LogRecord log_{"smbios-log"};
};

// Most collectors log their name on entry and again with ":Exit". The BIOS collector adds a
// heading between the two, and the last one logs only its heading and that heading's exit. The
// BIOS heading is built from LabelText, so it follows the label's text.
const std::vector<std::string>& ExpectedLines() {
  static const std::vector<std::string> lines = {
      "SMBIOSGetMachineSerial",
      "SMBIOSGetMachineSerial:Exit",
      "SMBIOSGetMachineInfo",
      "SMBIOSGetMachineInfo:Exit",
      "SMBIOSGetWakeupType",
      "SMBIOSGetWakeupType:Exit",
      "SMBIOSGetCaseType",
      "SMBIOSGetCaseType:Exit",
      "SMBIOSGetAssetTag",
      "SMBIOSGetAssetTag:Exit",
      "SMBIOSGetBIOSInformation",
      "        SMBIOS - " + LabelText(kLabelBiosInfo),
      "SMBIOSGetBIOSInformation:Exit",
      "        SMBIOS - MB Information",
      "        SMBIOS - MB Information:Exit",
  };
  return lines;
}

// The lines must not depend on the data found. Lines() hands over what came since its last call,
// so each of the two runs is compared with the full list by itself.
TEST_F(SmbiosLog, SameLinesWithAndWithoutStructures) {
  {
    // The whole table is copied and put back before the check, so the null entry 1 applies to this
    // one run only.
    HostEntryTable saved = HostEntries();
    HostEntries().entry1 = nullptr;
    RunAll();
    HostEntries() = saved;
  }
  EXPECT_EQ(log_.Lines(), ExpectedLines()) << "no entry 1";

  // The scope must still be alive when RunAll is called. The four structures, types 0 to 3, carry
  // the fields that the collectors read, such as the serial number at 0x07 of type 1 and the case
  // type at 0x05 of type 3.
  SmbiosEntryScope entry;
  entry.Set(SmbiosStructure(0, 0x18).String(0x04, "V").Dword(0x0A, 0xFFFFFFFF));
  entry.Set(SmbiosStructure(1, 0x1B).String(0x07, "S").Byte(0x08, 1));
  entry.Set(SmbiosStructure(2, 0x08).String(0x04, "M"));
  entry.Set(SmbiosStructure(3, 0x15).Byte(0x05, 3).String(0x08, "T"));
  RunAll();
  EXPECT_EQ(log_.Lines(), ExpectedLines()) << "every structure there";
}

// Reads the name at offset 0x05 of structure 1. Once the structure is removed the answer is an
// empty string, but the pair of lines is the same, so the log alone does not tell a hit from a
// miss.
TEST_F(SmbiosLog, MachineNameGetterLogsAroundItsRead) {
  SmbiosEntryScope entry;
  entry.Set(SmbiosStructure(1, 0x1B).String(0x05, "Model"));
  EXPECT_EQ(SMBIOSGetMachineName(), "Model");
  entry.Remove(1);
  EXPECT_EQ(SMBIOSGetMachineName(), "");
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"SMBIOSGetMachineName", "SMBIOSGetMachineName:Exit",
                                      "SMBIOSGetMachineName", "SMBIOSGetMachineName:Exit"}));
}

}  // namespace
