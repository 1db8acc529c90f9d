// System Information (type 1) and System Enclosure (type 3): serial number, version, UUID,
// wake-up type, chassis type and asset tag.
#include <cstdio>
#include <string>

#include "collectors/smbios.h"
#include "collectors/smbios_fields.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"

namespace {

// Reads the first type 1 and type 3 structures and appends what they hold to the root. The string
// getters share Getter, which fetches the structure, runs a field reader on it and answers an
// empty text when there is none. The collectors fetch the structure anew, directly or through a
// getter, so they may run in any order. Empty values are left out, except for the wake-up type,
// whose item is added whenever its structure exists.
constexpr uint8_t kSystemType = 1;
constexpr uint8_t kEnclosureType = 3;

constexpr size_t kProductNameField = 0x05;
constexpr size_t kVersionField = 0x06;
constexpr size_t kSerialField = 0x07;
constexpr size_t kUuidField = 0x08;
constexpr size_t kUuidSize = 16;
constexpr size_t kWakeupField = 0x18;
// Offsets belong to a structure type: 0x05 is the product name in type 1 but the chassis byte in
// type 3, and 0x08 starts the UUID in the one and is the asset tag in the other.
constexpr size_t kChassisField = 0x05;
constexpr size_t kAssetTagField = 0x08;

constexpr uint8_t kChassisLockBit = 0x80;

// A getter: logs its entry line, reads the structure through read, logs its exit line.
template <typename Read>
std::string Getter(const char* name, uint8_t type, Read read) {
  LogDebug(name);
  std::string text;
  // The reader runs only on a structure that exists; otherwise text stays empty and the exit line
  // is still logged.
  if (const uint8_t* p = smbios::GetStructure(type)) text = read(smbios::StructureView(p));
  LogDebug((std::string(name) + ":Exit").c_str());
  return text;
}

CInfoItem* Append(CInfoItem* root, std::string name, std::string value, uint32_t attributes) {
  CInfoItem* item = root->AddChild(std::move(name), std::move(value));
  item->set_attributes(attributes);
  return item;
}

// White space alone counts as empty.
bool NotEmpty(const std::string& text) { return !smbios::TrimLeft(text).empty(); }

}  // namespace

// Not trimmed, unlike the serial number and asset tag, so leading white space reaches the caller.
std::string SMBIOSGetMachineName() {
  return Getter("SMBIOSGetMachineName", kSystemType,
                [](const smbios::StructureView& s) { return smbios::StringField(s, kProductNameField); });
}

std::string SMBIOSGetMachineSerial() {
  return Getter("SMBIOSGetMachineSerial", kSystemType, [](const smbios::StructureView& s) {
    return smbios::TrimLeft(smbios::StringField(s, kSerialField));
  });
}

std::string SMBIOSGetCaseType() {
  return Getter("SMBIOSGetCaseType", kEnclosureType, [](const smbios::StructureView& s) {
    uint8_t chassis = 0;
    if (!s.Byte(kChassisField, &chassis)) return std::string();
    // The top bit is not part of the type: 0x83 becomes 3, "Desktop". A value past the table gives
    // an empty text.
    return smbios::TableText(SMBIOSChassisNames(), chassis & ~kChassisLockBit);
  });
}

std::string SMBIOSGetAssetTag() {
  return Getter("SMBIOSGetAssetTag", kEnclosureType, [](const smbios::StructureView& s) {
    return smbios::TrimLeft(smbios::StringField(s, kAssetTagField));
  });
}

void CollectMachineSerial(CInfoItem* root) {
  std::string label = LoadLabelText(kLabelSerialNumber);
  std::string serial = SMBIOSGetMachineSerial();
  if (NotEmpty(serial)) Append(root, label, serial, 0);
}

void SMBIOSGetMachineInfo(CInfoItem* root) {
  LogDebug("SMBIOSGetMachineInfo");
  if (const uint8_t* p = smbios::GetStructure(kSystemType)) {
    const smbios::StructureView s(p);
    std::string version = smbios::TrimLeft(smbios::StringField(s, kVersionField));
    if (NotEmpty(version)) Append(root, "Version", version, kItemFlag20);
    // A structure of the first SMBIOS versions ends before the UUID: no UUID then.
    if (s.Has(kUuidField, kUuidSize)) {
      std::string uuid;
      bool any = false;
      for (size_t i = 0; i < kUuidSize; ++i) {
        uint8_t b = 0;
        // Has covered all sixteen bytes, so this read cannot fail.
        s.Byte(kUuidField + i, &b);
        // Room for two digits, a space and the NUL.
        char group[4];
        snprintf(group, sizeof group, "%02X ", b);
        uuid += group;
        any = any || b != 0;
      }
      // A UUID of sixteen zero bytes gets no item.
      if (any) Append(root, "UUID", uuid, 0);
    }
  }
  LogDebug("SMBIOSGetMachineInfo:Exit");
}

void SMBIOSGetWakeupType(CInfoItem* root) {
  LogDebug("SMBIOSGetWakeupType");
  if (const uint8_t* p = smbios::GetStructure(kSystemType)) {
    const smbios::StructureView s(p);
    // Without the wake-up byte the item is there with an empty value, as for an unnamed one.
    std::string name;
    uint8_t wakeup = 0;
    // Value 6 gives "Power Switch"; 9 lies past the table and gives an empty name.
    if (s.Byte(kWakeupField, &wakeup)) name = smbios::TableText(SMBIOSWakeupNames(), wakeup);
    Append(root, "Wake-up Type", name, kItemFlag20);
  }
  LogDebug("SMBIOSGetWakeupType:Exit");
}

void CollectCaseAndAssetTag(CInfoItem* root) {
  std::string caseLabel = LoadLabelText(kLabelCase);
  std::string caseType = SMBIOSGetCaseType();
  if (NotEmpty(caseType)) Append(root, caseLabel, caseType, kItemFlag20);
  std::string tagLabel = LoadLabelText(kLabelAssetTag);
  std::string tag = SMBIOSGetAssetTag();
  if (NotEmpty(tag)) Append(root, tagLabel, tag, kItemFlag20);
}
