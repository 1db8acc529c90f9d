#include "collectors/pipeline.h"

#include "collectors/collectors.h"
#include "collectors/smbios.h"
#include "frame/lifecycle.h"
#include "items/info_item.h"
#include "items/labels.h"

CInfoItem* CollectComputerInfo() {
  // The tree of the last call goes first, every node of it; without a held root (before
  // StartDLL or after StopDLL) a new one is made all the same.
  CInfoItem* root = ReplaceRootItem();
  root->SetName(LoadLabelText(kLabelMachineInfo));

  GetMachineName(root);
  GetAssetInfoFromWMI(root);
  CollectMachineSerial(root);
  SMBIOSGetMachineInfo(root);
  SMBIOSGetWakeupType(root);
  CollectCaseAndAssetTag(root);

  CInfoItem* (*const groups[])() = {SMBIOSGetBIOSInformation, SMBIOSGetMBInformation,
                                    GetZBEInformation};
  for (auto collect : groups) {
    if (CInfoItem* group = collect()) root->AppendChild(group);
  }
  return root;
}
