#include "fileinfo/version_info.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fileinfo/file_access.h"
#include "fileinfo/file_header.h"
#include "tav/platform.h"
#include "textutil/ansi_text.h"

const char* const kFileInformationKeys[11] = {
    "Comments",        "CompanyName",  "ProductName",   "LegalCopyright",
    "FileDescription", "InternalName", "LegalTrademarks", "PrivateBuild",
    "SpecialBuild",    "FileVersion",  "ProductVersion"};
const uint32_t kFileInformationKeyFlags[11] = {
    kInfoComments,        kInfoCompanyName,  kInfoProductName,     kInfoLegalCopyright,
    kInfoFileDescription, kInfoInternalName, kInfoLegalTrademarks, kInfoPrivateBuild,
    kInfoSpecialBuild,    kInfoFileVersionText, kInfoProductVersionText};

namespace {

constexpr size_t kPathCapacity = 261;

// The version-information block of a file, read once.
class VersionData {
 public:
  // Reads the block of an NE, LE or PE file. A path that does not fit the 261-byte path
  // buffer would be cut to name another file: it is not read at all.
  explicit VersionData(const char* path) : VersionData(path, GetExecutableKind(path)) {}
  // The same with the kind already known from a header walk of the file.
  VersionData(const char* path, int kind) {
    if (!path || strlen(path) >= kPathCapacity) return;
    if (kind < kExecutableNe) return;
    if (!VersionResourceLiesInFile(path)) return;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return;
    // A size that cannot be had (a damaged file may announce gigabytes) means no version
    // information, as a file without any.
    block_.reset(new (std::nothrow) unsigned char[size]());
    if (!block_) return;
    if (!GetFileVersionInfoA(path, handle, size, block_.get())) block_.reset();
  }
  bool ok() const { return block_ != nullptr; }

  // The value of a sub-block and its length; false when it is not there.
  bool Query(const std::string& subBlock, const unsigned char** value, UINT* length) {
    if (!ok()) return false;
    void* p = nullptr;
    UINT n = 0;
    if (!VerQueryValueA(block_.get(), subBlock.c_str(), &p, &n) || !p) return false;
    *value = static_cast<const unsigned char*>(p);
    *length = n;
    return true;
  }

  // A text: the bytes of its value up to the first NUL.
  bool Text(const std::string& subBlock, std::string* text) {
    const unsigned char* p = nullptr;
    UINT n = 0;
    if (!Query(subBlock, &p, &n)) return false;
    const void* nul = memchr(p, 0, n);
    size_t length = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - p) : n;
    text->assign(reinterpret_cast<const char*>(p), length);
    return true;
  }

  bool Fixed(VS_FIXEDFILEINFO* fixed) {
    const unsigned char* p = nullptr;
    UINT n = 0;
    if (!Query("\\", &p, &n) || n < sizeof(VS_FIXEDFILEINFO)) return false;
    memcpy(fixed, p, sizeof *fixed);
    return true;
  }

  bool Translation(uint16_t* language, uint16_t* codePage) {
    *language = 0;
    *codePage = 0;
    if (!ok()) return false;
    const unsigned char* p = nullptr;
    UINT n = 0;
    if (Query("\\VarFileInfo\\Translation", &p, &n) && n >= 4) {
      *language = static_cast<uint16_t>(p[0] | (p[1] << 8));
      *codePage = static_cast<uint16_t>(p[2] | (p[3] << 8));
      return true;
    }
    static const uint16_t kFallbacks[] = {1252, 1200, 0};
    for (uint16_t page : kFallbacks) {
      std::string text;
      if (Text(StringPath(1033, page, "FileVersion"), &text)) {
        *language = 1033;
        *codePage = page;
        return true;
      }
    }
    *language = 1033;
    *codePage = 0;
    return false;
  }

  static std::string StringPath(uint16_t language, uint16_t codePage, const char* key) {
    char head[32];
    snprintf(head, sizeof head, "\\StringFileInfo\\%04x%04x\\", language, codePage);
    return head + std::string(key);
  }

  // The text of the key in the string table of the translation.
  bool TranslatedText(const char* key, std::string* text) {
    uint16_t language = 0, codePage = 0;
    if (!Translation(&language, &codePage)) return false;
    return Text(StringPath(language, codePage, key), text);
  }

 private:
  std::unique_ptr<unsigned char[]> block_;
};

int ReadText(const char* path, const char* key, char* buffer, int capacity) {
  VersionData data(path);
  std::string text;
  if (!data.TranslatedText(key, &text)) return 0;
  textutil::CopyToBuffer(text, buffer, capacity);
  return 1;
}

void SplitVersion(DWORD ms, DWORD ls, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  *a = static_cast<int32_t>(ms >> 16);
  *b = static_cast<int32_t>(ms & 0xFFFF);
  *c = static_cast<int32_t>(ls >> 16);
  *d = static_cast<int32_t>(ls & 0xFFFF);
}

// A number as atoi reads it (blanks, a sign, digits), saturated at the int range.
int ReadNumber(const char* p) {
  while (textutil::IsBlank(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

int GetFixedFileVersion(const char* path, int* major, int* minor, int* build, int* revision) {
  int32_t v[4] = {0, 0, 0, 0};
  int* out[4] = {major, minor, build, revision};
  for (int* p : out)
    if (p) *p = 0;
  VersionData data(path);
  VS_FIXEDFILEINFO fixed;
  if (!data.Fixed(&fixed)) return 0;
  SplitVersion(fixed.dwFileVersionMS, fixed.dwFileVersionLS, &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = v[i];
  return 1;
}

// The FileVersion text of the translation read as four numbers; false when not found.
static bool VersionNumbers(VersionData& data, int numbers[4]) {
  std::string text;
  if (!data.TranslatedText("FileVersion", &text)) return false;
  const char* p = text.c_str();
  for (int i = 0; i < 4 && p; ++i) {
    numbers[i] = ReadNumber(p);
    p = strchr(p, '.');
    if (p) ++p;
  }
  return true;
}

int GetFileVersionNumbers(const char* path, int* first, int* second, int* third,
                          int* fourth) {
  int* out[4] = {first, second, third, fourth};
  for (int* p : out)
    if (p) *p = 0;
  VersionData data(path);
  int numbers[4] = {0, 0, 0, 0};
  if (!VersionNumbers(data, numbers)) return 0;
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = numbers[i];
  return 1;
}

int GetVersionTranslation(const char* path, uint16_t* language, uint16_t* codePage) {
  uint16_t l = 0, c = 0;
  if (language) *language = 0;
  if (codePage) *codePage = 0;
  VersionData data(path);
  if (!data.ok()) return 0;
  int found = data.Translation(&l, &c) ? 1 : 0;
  if (language) *language = l;
  if (codePage) *codePage = c;
  return found;
}

int GetVersionComments(const char* path, char* buffer, int capacity) {
  return ReadText(path, "Comments", buffer, capacity);
}
int GetVersionFileDescription(const char* path, char* buffer, int capacity) {
  return ReadText(path, "FileDescription", buffer, capacity);
}
int GetVersionCompanyName(const char* path, char* buffer, int capacity) {
  return ReadText(path, "CompanyName", buffer, capacity);
}
int GetVersionProductName(const char* path, char* buffer, int capacity) {
  return ReadText(path, "ProductName", buffer, capacity);
}
int GetVersionLegalCopyright(const char* path, char* buffer, int capacity) {
  return ReadText(path, "LegalCopyright", buffer, capacity);
}

namespace {

// GetFileInformation's steps on the file; *kind receives the header walk's kind (-1 when
// the file did not open) and *opened whether it opened. The version data it read stays in
// *data for the caller.
int FillInformation(const char* path, FileInformation* r, bool* opened, int* kind,
                    std::unique_ptr<VersionData>* data) {
  int flags = 0;
  r->year = r->month = r->day = r->hour = r->minute = r->second = 0;
  r->fileMajor = r->fileMinor = r->fileBuild = r->fileRevision = 0;
  r->productMajor = r->productMinor = r->productBuild = r->productRevision = 0;
  r->language = r->codePage = 0;
  r->size = r->checksum = r->linkTimeStamp = 0;
  *opened = false;
  *kind = -1;

  HANDLE file = OpenForReading(path);
  if (file != INVALID_HANDLE_VALUE) {
    *opened = true;
    CalendarFields t;
    if (LastWriteFields(file, &t)) {
      r->year = t.year;
      r->month = t.month;
      r->day = t.day;
      r->hour = t.hour;
      r->minute = t.minute;
      r->second = t.second;
      flags |= kInfoLastWrite;
    }
    r->size = GetFileSize(file, nullptr);
    if (r->size != INVALID_FILE_SIZE) flags |= kInfoSize;
    HeaderFields h = WalkHeader(file, path);
    *kind = h.kind;
    if (h.offsetRefused) {
      CloseHandle(file);
      return -1;
    }
    if (h.kind == kExecutablePe && h.hasChecksum) {
      r->checksum = h.checksum;
      flags |= kInfoChecksum;
    }
    if (h.kind == kExecutablePe && h.hasStamp) {
      r->linkTimeStamp = h.stamp;
      flags |= kInfoLinkTimeStamp;
    }
    CloseHandle(file);
  }

  // The kind just walked is the one GetExecutableKind would find again.
  data->reset(new VersionData(path, *kind));
  VersionData& version = **data;
  if (!version.ok()) return flags;
  VS_FIXEDFILEINFO fixed;
  if (version.Fixed(&fixed)) {
    SplitVersion(fixed.dwFileVersionMS, fixed.dwFileVersionLS, &r->fileMajor, &r->fileMinor,
                 &r->fileBuild, &r->fileRevision);
    flags |= kInfoFileVersion;
    SplitVersion(fixed.dwProductVersionMS, fixed.dwProductVersionLS, &r->productMajor,
                 &r->productMinor, &r->productBuild, &r->productRevision);
    flags |= kInfoProductVersion;
  }
  uint16_t language = 0, codePage = 0;
  if (!version.Translation(&language, &codePage)) return flags;
  r->language = language;
  r->codePage = codePage;
  flags |= kInfoTranslation;
  for (int i = 0; i < 11; ++i) {
    std::string text;
    if (!version.Text(VersionData::StringPath(language, codePage, kFileInformationKeys[i]),
                      &text))
      continue;
    textutil::CopyToBuffer(text, r->texts[i].buffer, r->texts[i].capacity);
    if (!text.empty() || kFileInformationKeyFlags[i] == kInfoFileDescription)
      flags |= static_cast<int>(kFileInformationKeyFlags[i]);
  }
  return flags;
}

}  // namespace

int GetFileInformation(const char* path, FileInformation* r) {
  bool opened = false;
  int kind = -1;
  std::unique_ptr<VersionData> data;
  return FillInformation(path, r, &opened, &kind, &data);
}

void SurveyFile(const char* path, FileInformation* record, FileSurvey* survey) {
  bool opened = false;
  std::unique_ptr<VersionData> data;
  survey->flags = FillInformation(path, record, &opened, &survey->kind, &data);
  survey->exists = opened;
  for (int& n : survey->numbers) n = 0;
  // After a refused header offset the kind is -1: there is no version data to read.
  if (!data) data.reset(new VersionData(path, survey->kind));
  survey->hasNumbers = VersionNumbers(*data, survey->numbers);
}
