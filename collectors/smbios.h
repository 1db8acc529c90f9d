// SMBIOS collectors: structures from host entry 1, string fields resolved in their sets.
// A field lying at or past a structure's length byte counts as absent (older structures
// are shorter), and a structure's bytes past its formatted area are never read as fields.
#pragma once
#include <cstdint>
#include <string>

class CInfoItem;

// The start of the n-th string (from 0) of a string set, or null.
const char* GetNthString(const char* set, int n);

// The name tables, string sets indexed from 0: chassis types by value (25 names), wake-up
// types by value (9), BIOS characteristics by bit (64), characteristics extension bytes 1
// and 2 by bit (8 each).
const char* SMBIOSChassisNames();
const char* SMBIOSWakeupNames();
const char* SMBIOSCharacteristicTexts();
const char* SMBIOSExtension1Texts();
const char* SMBIOSExtension2Texts();

// String getters (each logs its entry and exit lines).
std::string SMBIOSGetMachineName();
std::string SMBIOSGetMachineSerial();
std::string SMBIOSGetCaseType();
std::string SMBIOSGetAssetTag();

// Fill-in collectors: append to the root.
void CollectMachineSerial(CInfoItem* root);
void SMBIOSGetMachineInfo(CInfoItem* root);
void SMBIOSGetWakeupType(CInfoItem* root);
void CollectCaseAndAssetTag(CInfoItem* root);

// Group collectors: a new group owned by the caller, or null.
CInfoItem* SMBIOSGetBIOSInformation();
CInfoItem* SMBIOSGetMBInformation();
