#include "drivers/driver_info.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileinfo/file_header.h"
#include "fileinfo/version_info.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"
#include "osquery/session.h"
#include "tav/platform.h"
#include "textcodec/text_services.h"
#include "textutil/ansi_text.h"

namespace {

constexpr int kTextCapacity = 1024;
constexpr DWORD kPathCapacity = 261;
constexpr uint32_t kMissingFlag = 0x20;

void Log(const std::string& text) { LogDebug(text.c_str()); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Byte offset of the first occurrence of `what` that begins on a character of the
// code page 932 text, or npos. Every pattern searched here is ASCII, and ASCII bytes are
// never lead bytes, so a match that begins on a character also ends on one.
size_t FindText(const std::string& text, const char* what) {
  return textutil::Finder(text, what, &textutil::AnsiLeadBytes()).Find(0);
}

// ASCII letters upper-cased; double-byte characters are left whole.
std::string Upper(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsDBCSLeadByte(c) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 32);
  }
  return text;
}

// White space off both ends, byte by byte: a blank after a lead byte at the end goes too.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && textutil::IsBlank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && textutil::IsBlank(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// The text before the first backslash, upper-cased; npos-free: the whole text when none.
std::string FirstComponentUpper(const std::string& entry) {
  size_t slash = FindText(entry, "\\");
  return Upper(entry.substr(0, slash));
}

std::string WindowsDirectory() {
  char buffer[kPathCapacity] = {0};
  uint32_t n = GetWindowsDir(buffer, kPathCapacity);
  if (n == 0 || n >= kPathCapacity) return std::string();
  return buffer;
}

void FolderModeEntry(CInfoItem* parent, std::string entry, const std::string& windows) {
  if (!entry.empty() && entry[0] == '\\') entry.erase(0, 1);
  if (!entry.empty() && entry[0] == '*') {
    parent->AddChild(entry, std::string());
    return;
  }
  std::vector<std::string> candidates;
  if (entry.size() > 2) {
    if (entry[1] == ':') {
      candidates.push_back(entry);
    } else if (FindText(entry, "\\") != std::string::npos &&
               FirstComponentUpper(entry) == "SYSTEM") {
      candidates.push_back(windows + "\\" + entry);
    } else {
      candidates.push_back(windows + "\\system\\" + entry);
      candidates.push_back(windows + "\\system32\\" + entry);
      candidates.push_back(windows + "\\system32\\drivers\\" + entry);
    }
  } else {
    // Too short to name a file: the Windows directory itself is reported.
    candidates.push_back(windows);
  }
  if (candidates.size() == 1) {
    GetDriverInfoCore(parent, candidates[0]);
  } else if (FileExists(candidates[0].c_str())) {
    GetDriverInfoCore(parent, candidates[0]);
  } else if (FileExists(candidates[2].c_str())) {
    GetDriverInfoCore(parent, candidates[2]);
  } else {
    GetDriverInfoCore(parent, candidates[1]);
  }
}

// entry is not empty.
void ImagePathEntry(CInfoItem* parent, std::string entry, const std::string& windows,
                    std::unordered_set<std::string>& reported) {
  size_t sys = FindText(Upper(entry), ".SYS");
  if (sys != std::string::npos) entry.erase(sys);
  if (!entry.empty() && entry[0] == '\\') entry.erase(0, 1);
  size_t root = FindText(entry, "SystemRoot\\");
  if (root != std::string::npos) entry.erase(0, root + 11);
  std::string expanded;
  // An expansion that does not fit would search a cut path: the entry is left out.
  if (!ExpandEnvironmentText(entry.c_str(), &expanded) || expanded.size() >= kPathCapacity)
    return;
  entry = expanded;

  std::string directory;  // stays empty for a path with a drive
  if (entry.size() < 2) {
    // A name of one character is looked for in the Windows folder and its drivers folder.
    directory = windows + "\\";
  } else if (entry[1] != ':') {
    if (FindText(entry, "\\") != std::string::npos) {
      std::string first = FirstComponentUpper(entry);
      directory = (first == "SYSTEM32" || first == "SYSTEM") ? windows + "\\"
                                                              : windows + "\\SYSTEM32\\";
    } else {
      directory = windows + "\\system32\\";
    }
  }
  static const char* const kExtensions[] = {"", ".sys", ".drv", ".dll", ".exe"};
  for (const char* extension : kExtensions) {
    const std::string name = entry + extension;
    for (const std::string& candidate : {directory + name, directory + "drivers\\" + name}) {
      // The files reported so far, by their keys without regard to case.
      std::string key = NoCaseKey(candidate);
      if (reported.count(key)) continue;
      if (!FileExists(candidate.c_str())) continue;
      GetDriverInfoCore(parent, candidate);
      reported.insert(std::move(key));
    }
  }
}

}  // namespace

void GetDriverInfoCore(CInfoItem* parent, std::string path) {
  Log("GetDriverInfoCore " + path);
  const char* p = path.c_str();
  if (!FileExists(p)) {
    CInfoItem* missing = NewItem(nullptr, path, std::string());
    missing->SetValueFromLabel(kLabelNotFound);
    missing->set_attributes(missing->attributes() | kMissingFlag);
    parent->AppendChild(missing);
    Log("Not Found!");
    return;
  }
  Log("Found!");
  CInfoItem* file = NewItem(nullptr, path, std::string());
  int year, month, day, hour, minute, second;
  if (GetLastWriteTime(p, &year, &month, &day, &hour, &minute, &second))
    file->AddChild(kLabelLastWrite, Format("%d/%02d/%02d %02d:%02d:%02d", year, month, day,
                                           hour, minute, second));
  uint32_t size = 0;
  // Sizes of 2 GiB and more are shown as the unsigned 32-bit number they are.
  if (GetFileByteSize(p, &size)) file->AddChild(kLabelSize, Format("%u Byte(s)", size));
  uint32_t stamp = 0;
  if (GetLinkTimeStamp(p, &stamp)) file->AddChild("Link Date", Format("%08X", stamp));
  int a, b, c, d;
  if (GetFixedFileVersion(p, &a, &b, &c, &d))
    file->AddChild(kLabelFileVersion, Format("%d.%d.%d.%d", a, b, c, d));
  uint16_t language = 0, codePage = 0;
  if (GetVersionTranslation(p, &language, &codePage)) {
    // The name in the ANSI code page of the tree, whatever the language's own page.
    char name[kTextCapacity] = {0};
    if (!GetLocaleInfoA(language, LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP, name,
                        kTextCapacity))
      name[0] = 0;
    file->AddChild(kLabelLanguage, Format("%s(%d-%d)", name, language, codePage));
  }
  if (GetFileVersionNumbers(p, &a, &b, &c, &d))
    file->AddChild(kLabelVersion, Format("%d.%d.%d.%d", a, b, c, d));
  char text[kTextCapacity];
  if (GetVersionCompanyName(p, text, kTextCapacity)) file->AddChild(kLabelCompany, text);
  if (GetVersionLegalCopyright(p, text, kTextCapacity)) file->AddChild("Copyright", text);
  if (GetVersionProductName(p, text, kTextCapacity)) file->AddChild(kLabelProduct, text);
  if (GetVersionComments(p, text, kTextCapacity)) file->AddChild(kLabelComments, text);
  if (GetVersionFileDescription(p, text, kTextCapacity))
    file->AddChild(kLabelDescription, text);
  parent->AppendChild(file);
}

void GetDriverFileInfo(CInfoItem* parent, std::string path) {
  GetDriverInfoCore(parent, std::string(path));
}

void GetDriverInfo(CInfoItem* parent, std::string list, int mode) {
  Log("GetDriverInfo " + list);
  if (list.empty()) {
    parent->AddChild(kLabelNoDriverList, std::string());
    return;
  }
  const std::string windows = WindowsDirectory();
  std::unordered_set<std::string> reported;
  list += ", ";
  textutil::Finder commas(list, ",", &textutil::AnsiLeadBytes());
  size_t comma;
  for (size_t from = 0; (comma = commas.Find(from)) != std::string::npos; from = comma + 1) {
    std::string entry = Trim(list.substr(from, comma - from));
    // An empty entry (two commas in a row, a trailing comma) names nothing.
    if (entry.empty()) continue;
    if (mode == kDriverFolderMode)
      FolderModeEntry(parent, entry, windows);
    else
      ImagePathEntry(parent, entry, windows, reported);
  }
}
