// BIOS Information (type 0): vendor, version, release date, ROM size and one item per
// characteristic bit the firmware sets.
#include <cstdio>
#include <string>

#include "collectors/smbios.h"
#include "collectors/smbios_fields.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"

namespace {

// Builds one group item from the first type 0 structure, or returns null when there is none. The
// fields are read through a StructureView, so a field beyond the declared length yields no item.
// Texts and size come first, then a Characteristics child whose own children AddBits makes from
// two double words and two extension bytes.
constexpr uint8_t kBiosType = 0;

constexpr size_t kVendorField = 0x04;
constexpr size_t kVersionField = 0x05;
constexpr size_t kDateField = 0x08;
constexpr size_t kRomSizeField = 0x09;
constexpr size_t kCharacteristicsLow = 0x0A;
constexpr size_t kCharacteristicsHigh = 0x0E;
constexpr size_t kExtension1 = 0x12;
constexpr size_t kExtension2 = 0x13;

// One child per set bit of value (bits 0 to count-1), named by the text table.
void AddBits(CInfoItem* node, uint32_t value, int first, int count, const char* texts) {
  for (int i = 0; i < count; ++i) {
    // Bit i takes text first + i: value 0x90 with first 0 gives texts 4 and 7, "ISA is supported"
    // and "PCI is supported"; bit 0 with first 32 gives text 32.
    if (value >> i & 1u) node->AddChild(smbios::TableText(texts, first + i), std::string());
  }
}

}  // namespace

CInfoItem* SMBIOSGetBIOSInformation() {
  LogDebug("SMBIOSGetBIOSInformation");
  std::string groupLabel = LoadLabelText(kLabelBiosInfo);
  LogDebug(("        SMBIOS - " + groupLabel).c_str());

  CInfoItem* group = nullptr;
  if (const uint8_t* p = smbios::GetStructure(kBiosType)) {
    const smbios::StructureView s(p);
    group = new CInfoItem();
    group->SetName(groupLabel);
    group->set_attributes(kItemFlag20);

    const struct {
      size_t field;
      int label;
    } strings[] = {{kVendorField, kLabelManufacturer},
                   {kVersionField, kLabelVersion},
                   {kDateField, kLabelDate}};
    for (const auto& f : strings) {
      std::string text = smbios::TrimLeft(smbios::StringField(s, f.field));
      if (!text.empty()) group->AddChild(LoadLabelText(f.label), text);
    }

    // A structure too short for the size byte has no size to tell.
    uint8_t romSize = 0;
    if (s.Byte(kRomSizeField, &romSize)) {
      char size[32];
      // The byte holds the number of 64 KB blocks less one: 0x0F gives (15 + 1) * 64 = 1024 KB.
      snprintf(size, sizeof size, "%d KB", (romSize + 1) * 64);
      group->AddChild(LoadLabelText(kLabelSize), size);
    }

    CInfoItem* characteristics = new CInfoItem();
    characteristics->SetName("Characteristics");
    uint32_t bits = 0;
    uint8_t extension = 0;
    // Each part is tested by itself, since a shorter structure may end between them: with length
    // 0x13 the extension byte at 0x12 is read and the one at 0x13 is not.
    if (s.Dword(kCharacteristicsLow, &bits))
      AddBits(characteristics, bits, 0, 32, SMBIOSCharacteristicTexts());
    if (s.Dword(kCharacteristicsHigh, &bits))
      AddBits(characteristics, bits, 32, 32, SMBIOSCharacteristicTexts());
    if (s.Byte(kExtension1, &extension))
      AddBits(characteristics, extension, 0, 8, SMBIOSExtension1Texts());
    if (s.Byte(kExtension2, &extension))
      AddBits(characteristics, extension, 0, 8, SMBIOSExtension2Texts());
    // Added even when no bit is set.
    group->AppendChild(characteristics);
  }

  LogDebug("SMBIOSGetBIOSInformation:Exit");
  return group;
}
