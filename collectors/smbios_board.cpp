// Base Board (type 2): the motherboard group.
#include <string>

#include "collectors/smbios.h"
#include "collectors/smbios_fields.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"

// Turns the first type 2 structure into a group of up to four text items, or returns null when
// there is none. The caller owns the group. A table pairs field offsets with labels, and its order
// is the order of the items.
CInfoItem* SMBIOSGetMBInformation() {
  LogDebug("        SMBIOS - MB Information");
  CInfoItem* group = nullptr;
  if (const uint8_t* p = smbios::GetStructure(2)) {
    const smbios::StructureView s(p);
    group = new CInfoItem();
    group->SetName(LoadLabelText(kLabelBoardInfo));
    group->set_attributes(kItemFlag20);
    const struct {
      size_t field;
      int label;
    } fields[] = {{0x04, kLabelManufacturer},
                  {0x05, kLabelTypeName},
                  {0x06, kLabelVersion},
                  {0x07, kLabelSerialNumber}};
    for (const auto& f : fields) {
      std::string text = smbios::TrimLeft(smbios::StringField(s, f.field));
      // A blank or absent field gets no item.
      if (!text.empty()) group->AddChild(LoadLabelText(f.label), text);
    }
  }
  LogDebug("        SMBIOS - MB Information:Exit");
  return group;
}
