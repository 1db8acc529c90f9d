// The collectors of the pipeline that do not read SMBIOS structures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CInfoItem;

// Host entry 6: request codes, status bits and the text buffer the library hands over.
constexpr uint32_t kZbeQuery = 0x80000000;     // index 0: presence, status bits
constexpr uint32_t kZbeNameRead = 0x80000001;  // index 1, 2, 3: model, type, revision
constexpr uint32_t kZbeRead = 0x80000002;      // index 4 name, 2 version, 3 machine type
constexpr uint32_t kZbePresent = 0x01;
constexpr uint32_t kZbeMachineNameBits = 0x1C;
constexpr size_t kZbeTextSize = 128;
// The model name, type name and revision buffers of the machine-name search.
constexpr size_t kMachineNameSize = 128;

// Machine-name search: marker, model name, type name and revision items. Each source
// takes three buffers of kMachineNameSize bytes and answers 1 when it is chosen.
void GetMachineName(CInfoItem* root);
int GetMachineNameFromDRESMOL(char* model, char* type, char* revision);
int GetMachineNameFromRegistry(char* model, char* type, char* revision);
int GetMachineNameFromWMI(char* model, char* type, char* revision);
int GetMachineNameFromSMBIOS(char* model, char* type, char* revision);
void AddMachineNameItems(CInfoItem* root, const char* model, const char* type,
                         const char* revision);

// User and asset groups of every "QK_AssetInfo" instance; 1 when entry 4 answered.
int GetAssetInfoFromWMI(CInfoItem* root);
// The lease item's text from a WMI date-time text: "yyyy/mm/dd" (parts the text lacks are
// left out, the separators stay), or the fallback when the year is 1980.
std::string FormatLeaseText(const std::string& lease, const std::string& fallback);

// The BIOS-extension group, or null.
CInfoItem* GetZBEInformation();
// The BIOS version number ("0x%04X") and the machine type code ("0x%08X").
std::string FormatZbeVersion(uint32_t value);
std::string FormatZbeMachineType(uint32_t value);
// The text the host wrote into a buffer of the size: up to its NUL, or all of it.
std::string HostText(const char* buffer, size_t size);
