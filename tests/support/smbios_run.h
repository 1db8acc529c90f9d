// The six SMBIOS collectors run once, in the order the pipeline runs them, over the
// structures that entry 1 serves.
#pragma once
#include <memory>

#include "collectors/smbios.h"
#include "items/info_item.h"

struct SmbiosCollectorsRun {
  SmbiosCollectorsRun() {
    CollectMachineSerial(&root);
    SMBIOSGetMachineInfo(&root);
    SMBIOSGetWakeupType(&root);
    CollectCaseAndAssetTag(&root);
    bios.reset(SMBIOSGetBIOSInformation());
    board.reset(SMBIOSGetMBInformation());
  }

  CInfoItem root;  // serial, machine information, wake-up type, case type and asset tag
  ItemPtr bios;
  ItemPtr board;
};
