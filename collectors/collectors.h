// The collectors of the pipeline that do not read SMBIOS structures.
#pragma once
#include <string>

class CInfoItem;

// Machine-name search: marker, model name, type name and revision items.
void GetMachineName(CInfoItem* root);
int GetMachineNameFromDRESMOL(char* model, char* type, char* revision);
int GetMachineNameFromRegistry(char* model, char* type, char* revision);
int GetMachineNameFromWMI(char* model, char* type, char* revision);
int GetMachineNameFromSMBIOS(char* model, char* type, char* revision);
void AddMachineNameItems(CInfoItem* root, const char* model, const char* type,
                         const char* revision);

// User and asset groups of every "QK_AssetInfo" instance; 1 when entry 4 answered.
int GetAssetInfoFromWMI(CInfoItem* root);

// The BIOS-extension group, or null.
CInfoItem* GetZBEInformation();
