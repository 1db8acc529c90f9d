#include "collectors/pipeline.h"

#include "frame/lifecycle.h"
#include "items/info_item.h"
#include "items/labels.h"

CInfoItem* CollectComputerInfo() {
  CInfoItem* root = ReplaceRootItem();
  char label[256] = {0};
  LoadLabel(label, sizeof label, kLabelMachineInfo);
  root->SetName(label);
  return root;
}
