// The version resource of executable files (NE, LE and PE kinds only): fixed versions,
// the translation, texts of the string table, and everything about one file in a record.
#pragma once
#include <cstdint>

// Four numbers from the fixed file version; set to 0 first. 1 when read.
int GetFixedFileVersion(const char* path, int* major, int* minor, int* build, int* revision);
// The FileVersion text read as up to four dot-separated numbers (each as the standard
// decimal conversion reads it, saturated at the int range); set to 0 first. 1 when the
// text was found.
int GetFileVersionNumbers(const char* path, int* first, int* second, int* third,
                          int* fourth);
// The first Translation entry, else the first of 040904e4, 040904b0 and 04090000 whose
// FileVersion text exists. Set to 0 first; 1033 and 0 after the fallbacks failed. A
// Translation shorter than one entry counts as missing.
int GetVersionTranslation(const char* path, uint16_t* language, uint16_t* codePage);
// Texts of the string table of the translation, cut to capacity - 1 bytes and terminated;
// the buffer is written only when the answer is 1.
int GetVersionComments(const char* path, char* buffer, int capacity);
int GetVersionFileDescription(const char* path, char* buffer, int capacity);
int GetVersionCompanyName(const char* path, char* buffer, int capacity);
int GetVersionProductName(const char* path, char* buffer, int capacity);
int GetVersionLegalCopyright(const char* path, char* buffer, int capacity);

struct TextDestination {
  char* buffer;
  int capacity;
};

struct FileInformation {
  int32_t year, month, day, hour, minute, second;
  int32_t fileMajor, fileMinor, fileBuild, fileRevision;
  int32_t productMajor, productMinor, productBuild, productRevision;
  uint16_t language;
  uint16_t codePage;
  uint32_t size;
  uint32_t checksum;
  uint32_t linkTimeStamp;
  // Set by the caller: "Comments", "CompanyName", "ProductName", "LegalCopyright",
  // "FileDescription", "InternalName", "LegalTrademarks", "PrivateBuild", "SpecialBuild",
  // "FileVersion", "ProductVersion".
  TextDestination texts[11];
};

enum FileInformationFlag : uint32_t {
  kInfoLastWrite = 0x1,
  kInfoFileVersion = 0x2,
  kInfoProductVersion = 0x4,
  kInfoFileVersionText = 0x8,
  kInfoProductVersionText = 0x10,
  kInfoTranslation = 0x20,
  kInfoSize = 0x40,
  kInfoChecksum = 0x80,
  kInfoLinkTimeStamp = 0x100,
  kInfoComments = 0x200,
  kInfoCompanyName = 0x400,
  kInfoProductName = 0x800,
  kInfoLegalCopyright = 0x1000,
  kInfoFileDescription = 0x2000,
  kInfoInternalName = 0x4000,
  kInfoLegalTrademarks = 0x8000,
  kInfoPrivateBuild = 0x10000,
  kInfoSpecialBuild = 0x20000,
};

// The keys of FileInformation::texts in their order, and the flag of each.
extern const char* const kFileInformationKeys[11];
extern const uint32_t kFileInformationKeyFlags[11];

// Fills the record (fields before the texts set to 0 first) and answers the flags of what
// was found, or -1 after the log line "  File <path> is invalid file" when the new-header
// offset cannot be reached.
int GetFileInformation(const char* path, FileInformation* record);

// What FileExists, GetExecutableKind, GetFileInformation and GetFileVersionNumbers answer
// for one file, from one open of the file and one read of its version data: the same
// answers as the four calls one after another (the log line of an unreachable new header
// is written once).
struct FileSurvey {
  bool exists = false;
  int kind = -1;
  int flags = 0;  // GetFileInformation's answer
  bool hasNumbers = false;
  int numbers[4] = {0, 0, 0, 0};
};
void SurveyFile(const char* path, FileInformation* record, FileSurvey* survey);
