// The string table of label texts (code page 932) and the ids the library names.
#pragma once
#include <cstdint>
#include <string>

enum LabelId : int {
  kLabelUnknown = 2030,
  kLabelVersion = 2034,
  kLabelManufacturer = 2056,
  kLabelSize = 2059,
  kLabelBiosInfo = 2106,
  kLabelMachineInfo = 2111,
  kLabelModelName = 2116,
  kLabelNotObtained = 2117,
  kLabelTypeName = 2118,
  kLabelMasterRevision = 2119,
  kLabelSaveFailed = 2120,
  kLabelCase = 2121,
  kLabelSerialNumber = 2122,
  kLabelAssetTag = 2123,
  kLabelZbeInfo = 2142,
  kLabelBoardInfo = 2143,
  kLabelComments = 2246,
  kLabelNotFound = 2417,
  kLabelLastWrite = 2418,
  kLabelFileVersion = 2419,
  kLabelLanguage = 2420,
  kLabelCompany = 2421,
  kLabelProduct = 2422,
  kLabelDescription = 2423,
  kLabelDateTime = 2430,
  kLabelDate = 2528,
  kLabelUser = 2610,
  kLabelUserInfo = 2611,
  kLabelPlace = 2612,
  kLabelPhone = 2613,
  kLabelPosition = 2614,
  kLabelDepartment = 2615,
  kLabelAssetInfo = 2616,
  kLabelAssetNumber = 2617,
  kLabelLease = 2618,
  kLabelNotSet = 2619,
  kLabelNoDriverList = 2678,
};

// Copies the text of the id into the buffer, cut to size - 1 bytes and terminated, and
// answers 1; answers 0 and leaves the buffer alone when the id has no text.
int LoadLabel(char* buffer, int size, int id);
// The text of the id as the collectors take it: loaded into a 256-byte buffer (cut to 255
// bytes), the empty text when the id has none.
std::string LoadLabelText(int id);
// The whole text of the id, or the empty text when it has none.
std::string LabelText(int id);
// The text of the id, or null when it has none; length receives its length in bytes.
const char* FindLabel(int id, int* length);
// The text of the id as a text value ("" when it has none); ids above 0x7FFFFFFF have none.
std::string LoadStringTableText(uint32_t id);
