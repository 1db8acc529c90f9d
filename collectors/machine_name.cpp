// The machine's model name, type name and master revision, from the first of four sources
// that answers: the maker's machine-name library, the product's registry key, WMI, SMBIOS.
#include <cstring>
#include <string>

#include "collectors/collectors.h"
#include "collectors/smbios.h"
#include "collectors/wmi_answer.h"
#include "frame/host_entries.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "items/text_cut.h"
#include "tav/platform.h"

namespace {

// Finds the machine's names by asking four finders in turn and stopping at the first that returns
// 1. They fill the same three buffers, and each text passes through CopyName, which ends it within
// the fixed size. GetMachineName holds the buffers, runs the finders, adds a marker item naming
// the chosen source and then hands the buffers to AddMachineNameItems. The marker and the name
// items are added even when no source answers.
const char kProductKey[] = "SOFTWARE\\Veltran\\Kelvoran";

// Copies size bytes (up to a NUL among them) into a machine-name buffer, cut to 127 bytes
// before the character that would not fit whole.
void CopyName(char* target, const char* source, size_t size) {
  const void* nul = memchr(source, 0, size);
  size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - source) : size;
  // One byte is kept for the closing NUL. Of 200 bytes without a NUL at most 127 are copied, or
  // 126 when a double-byte character starts at index 126.
  length = CharacterCut(source, length, kMachineNameSize - 1);
  memcpy(target, source, length);
  target[length] = 0;
}

void CopyName(char* target, const std::string& source) {
  CopyName(target, source.data(), source.size());
}

// Reads one value of the open key into the buffer; false when it is missing or does not
// fit the 128-byte limit.
bool ReadValue(HKEY key, const char* name, char* target) {
  BYTE data[kMachineNameSize];
  DWORD size = sizeof data;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return false;
  if (size > sizeof data) size = sizeof data;
  // Registry data need not end in a NUL, so the size bounds the search for one.
  CopyName(target, reinterpret_cast<const char*>(data), size);
  return true;
}

}  // namespace

// Needs a query that answers nonzero and reports a machine-name bit before it reads names 1 to 3
// into model, type and revision. A name that cannot be read leaves its buffer as it was, and the
// result is still 1.
int GetMachineNameFromDRESMOL(char* model, char* type, char* revision) {
  uint32_t status = 0;
  char text[kZbeTextSize] = {0};
  if (CallEntry6(kZbeQuery, 0, &status, text, sizeof text) == 0 ||
      (status & kZbeMachineNameBits) == 0)
    return 0;
  char* targets[] = {model, type, revision};
  for (uint32_t index = 1; index <= 3; ++index) {
    if (CallEntry6(kZbeNameRead, index, &status, text, sizeof text) != 0)
      CopyName(targets[index - 1], text, sizeof text);
  }
  return 1;
}

int GetMachineNameFromRegistry(char* model, char* type, char* revision) {
  // Emptied first, so a missing key or value leaves an empty text.
  model[0] = type[0] = revision[0] = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  const bool found = ReadValue(key, "ModelName", model);
  ReadValue(key, "ModelType", type);
  ReadValue(key, "ModelRev", revision);
  RegCloseKey(key);
  // Only ModelName decides; the other two values are optional.
  return found ? 1 : 0;
}

int GetMachineNameFromWMI(char* model, char* type, char* revision) {
  CInfoItem* answer = CallEntry4("", "Win32_ComputerSystem", 0);
  if (!answer) return 0;
  std::string name;
  if (const CInfoItem* instance = GetNthInstance(answer, 0)) {
    std::string maker = GetPropertyText(instance, "Manufacturer");
    // The text "<null>" counts as no value. "Acme" and "X1" give "Acme X1".
    if (maker != "<null>") name = maker;
  }
  if (const CInfoItem* instance = GetNthInstance(answer, 0)) {
    std::string product = GetPropertyText(instance, "Model");
    if (product != "<null>") name += " " + product;
  }
  // The strings are copies, so the answer tree can go before name is used.
  DestroyItem(answer);
  if (name.empty()) return 0;
  CopyName(model, name);
  // This source has no type or revision; clearing them drops what the registry finder may have
  // left.
  type[0] = revision[0] = 0;
  return 1;
}

int GetMachineNameFromSMBIOS(char* model, char* type, char* revision) {
  const std::string name = SMBIOSGetMachineName();
  if (name.empty()) return 0;
  CopyName(model, name);
  type[0] = revision[0] = 0;
  return 1;
}

void AddMachineNameItems(CInfoItem* root, const char* model, const char* type,
                         const char* revision) {
  const std::string fallback = LoadLabelText(kLabelNotObtained);
  root->AddChildOrDefault(kLabelModelName, model, fallback);
  root->AddChildOrDefault(kLabelTypeName, type, fallback);
  // An empty revision gets no item, while model and type are handed the fallback text.
  if (revision[0]) root->AddChildOrDefault(kLabelMasterRevision, revision, fallback);
}

void GetMachineName(CInfoItem* root) {
  struct Source {
    int (*find)(char*, char*, char*);
    const char* marker;
    const char* line;
  };
  // The order is the priority: a later finder runs only when those before it did not return 1.
  static const Source kSources[] = {
      {GetMachineNameFromDRESMOL, "DRESMOL.DLL", "...FROM DRESMOL"},
      {GetMachineNameFromRegistry, "REGISTRY", "...REGISTRY"},
      {GetMachineNameFromWMI, "WMI", "...WMI"},
      {GetMachineNameFromSMBIOS, "SMBIOS", "...SMBIOS"},
  };

  LogDebug("GetMachineName");
  CInfoItem* marker = new CInfoItem();
  char model[kMachineNameSize] = {0};
  char type[kMachineNameSize] = {0};
  char revision[kMachineNameSize] = {0};
  const Source* chosen = nullptr;
  for (const Source& s : kSources) {
    if (s.find(model, type, revision) == 1) {
      chosen = &s;
      break;
    }
  }
  marker->SetName(chosen ? chosen->marker : "NONE");
  LogDebug(chosen ? chosen->line : "...NONE");
  marker->set_attributes(kItemFlag08);
  root->AppendChild(marker);
  AddMachineNameItems(root, model, type, revision);
  LogDebug("        Fin");
}
