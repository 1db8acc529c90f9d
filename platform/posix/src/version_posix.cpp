/*
 * Works out which Windows version to report from the registry store and hands it out through
 * GetVersionExA. SystemVersion tries the captured identity key first, then the NT key, then the 9x
 * key, and ends with a fixed answer, so it always has a version to give. The readers for these
 * keys fill a zeroed structure and return false only when the value that marks their key as usable
 * cannot be read. Nothing is cached: each question reads the registry again.
 */
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system_identity.h"
#include "tav/platform.h"

const char kSystemIdentityKey[] = "SOFTWARE\\Tavilon\\SystemIdentity";

namespace {

const char kNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char k9xKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kOptionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

// Asks twice, first for the size and then for the data, and closes the key on both outcomes. The
// bytes come back as stored, with any NULs, and the type is left for the caller to judge.
bool ReadRaw(HKEY root, const char* key, const char* value, DWORD* type, std::string* data) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  bool ok = RegQueryValueExA(h, value, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    data->assign(size, '\0');
    ok = RegQueryValueExA(h, value, nullptr, type,
                          reinterpret_cast<BYTE*>(size ? &(*data)[0] : nullptr),
                          &size) == ERROR_SUCCESS;
    // The second call reports how many bytes it really wrote, which may be fewer than were asked
    // for.
    if (ok) data->resize(size);
  }
  RegCloseKey(h);
  return ok;
}

// Text over 127 bytes is cut so that the terminator always fits.
void CopyText(const std::string& text, CHAR (&target)[128]) {
  const size_t n = text.size() < sizeof target - 1 ? text.size() : sizeof target - 1;
  memcpy(target, text.data(), n);
  target[n] = '\0';
}

// Reading stops at the first character that is not a digit, so "5.1" gives 5; text without a
// leading number gives 0. The version parsers below rely on this to pick out one part at a time.
DWORD Number(const std::string& text) {
  return static_cast<DWORD>(strtoul(text.c_str(), nullptr, 10));
}

// The prefix matches in any letter case: "Service Pack 3" gives 3, and text that starts otherwise
// gives 0.
WORD ServicePackOf(const std::string& csd) {
  static const char kPrefix[] = "Service Pack ";
  if (strncasecmp(csd.c_str(), kPrefix, sizeof kPrefix - 1) != 0) return 0;
  return static_cast<WORD>(Number(csd.substr(sizeof kPrefix - 1)));
}

void ReadProductOptions(OSVERSIONINFOEXA* v) {
  std::string type;
  // Workstation stands when the value is missing or holds a type not named below.
  v->wProductType = VER_NT_WORKSTATION;
  if (ReadRegistryText(HKEY_LOCAL_MACHINE, kOptionsKey, "ProductType", &type)) {
    if (strcasecmp(type.c_str(), "LanmanNT") == 0) v->wProductType = VER_NT_DOMAIN_CONTROLLER;
    if (strcasecmp(type.c_str(), "ServerNT") == 0) v->wProductType = VER_NT_SERVER;
  }
  static const struct {
    const char* name;
    WORD bit;
  } kSuites[] = {
      {"Small Business", VER_SUITE_SMALLBUSINESS},
      {"Enterprise", VER_SUITE_ENTERPRISE},
      {"BackOffice", VER_SUITE_BACKOFFICE},
      {"CommunicationServer", VER_SUITE_COMMUNICATIONS},
      {"Terminal Server", VER_SUITE_TERMINAL},
      {"Small Business(Restricted)", VER_SUITE_SMALLBUSINESS_RESTRICTED},
      {"EmbeddedNT", VER_SUITE_EMBEDDEDNT},
      {"DataCenter", VER_SUITE_DATACENTER},
      {"Personal", VER_SUITE_PERSONAL},
      {"Blade", VER_SUITE_BLADE},
  };
  DWORD kind = 0;
  std::string list;
  if (!ReadRaw(HKEY_LOCAL_MACHINE, kOptionsKey, "ProductSuite", &kind, &list)) return;
  size_t at = 0;
  // The list is a run of NUL-terminated names. A last name without its NUL still counts, and the
  // empty name at the end matches no suite. Names are compared exactly, and each match adds its
  // bit to the mask.
  while (at < list.size()) {
    size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(at, end - at);
    for (const auto& s : kSuites) {
      if (name == s.name) v->wSuiteMask = static_cast<WORD>(v->wSuiteMask | s.bit);
    }
    at = end + 1;
  }
}

// PlatformId alone decides whether this key is used. Every other value is optional: a missing one
// leaves its field as the caller set it, and a missing ExtendedForm leaves *extendedForm
// untouched.
bool FromIdentityKey(OSVERSIONINFOEXA* v, int* extendedForm) {
  DWORD platform = 0;
  if (!ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "PlatformId", &platform))
    return false;
  DWORD n = 0;
  v->dwPlatformId = platform;
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "MajorVersion", &n))
    v->dwMajorVersion = n;
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "MinorVersion", &n))
    v->dwMinorVersion = n;
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "BuildNumber", &n)) v->dwBuildNumber = n;
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "ServicePackMajor", &n))
    v->wServicePackMajor = static_cast<WORD>(n);
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "ServicePackMinor", &n))
    v->wServicePackMinor = static_cast<WORD>(n);
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "SuiteMask", &n))
    v->wSuiteMask = static_cast<WORD>(n);
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "ProductType", &n))
    v->wProductType = static_cast<BYTE>(n);
  if (ReadRegistryDword(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "ExtendedForm", &n)) {
    *extendedForm = n != 0 ? 1 : 0;
  }
  std::string csd;
  if (ReadRegistryText(HKEY_LOCAL_MACHINE, kSystemIdentityKey, "CSDVersion", &csd))
    CopyText(csd, v->szCSDVersion);
  return true;
}

bool FromNtKey(OSVERSIONINFOEXA* v) {
  std::string version;
  DWORD major = 0, minor = 0;
  const bool numbers =
      ReadRegistryDword(HKEY_LOCAL_MACHINE, kNtKey, "CurrentMajorVersionNumber", &major) &&
      ReadRegistryDword(HKEY_LOCAL_MACHINE, kNtKey, "CurrentMinorVersionNumber", &minor);
  // Both numeric values are needed; with only one of them, the pair is taken from the text
  // instead, so the two halves never come from different sources. "6.1" gives major 6 and minor 1.
  if (!numbers) {
    if (!ReadRegistryText(HKEY_LOCAL_MACHINE, kNtKey, "CurrentVersion", &version)) return false;
    major = Number(version);
    const size_t dot = version.find('.');
    minor = dot == std::string::npos ? 0 : Number(version.substr(dot + 1));
  }
  v->dwPlatformId = VER_PLATFORM_WIN32_NT;
  v->dwMajorVersion = major;
  v->dwMinorVersion = minor;
  std::string text;
  if (ReadRegistryText(HKEY_LOCAL_MACHINE, kNtKey, "CurrentBuildNumber", &text))
    v->dwBuildNumber = Number(text);
  if (ReadRegistryText(HKEY_LOCAL_MACHINE, kNtKey, "CSDVersion", &text)) {
    CopyText(text, v->szCSDVersion);
    v->wServicePackMajor = ServicePackOf(text);
  }
  ReadProductOptions(v);
  return true;
}

bool From9xKey(OSVERSIONINFOEXA* v) {
  std::string version;
  if (!ReadRegistryText(HKEY_LOCAL_MACHINE, k9xKey, "VersionNumber", &version)) return false;
  const size_t dot1 = version.find('.');
  // With no first dot there is no second to look for, and npos is carried on so that the build
  // becomes 0.
  const size_t dot2 = dot1 == std::string::npos ? dot1 : version.find('.', dot1 + 1);
  v->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  v->dwMajorVersion = Number(version);
  v->dwMinorVersion = dot1 == std::string::npos ? 0 : Number(version.substr(dot1 + 1));
  const DWORD build = dot2 == std::string::npos ? 0 : Number(version.substr(dot2 + 1));
  // The build field also carries the version in its high word, as Windows 9x reports it:
  // "4.10.2222" gives 0x040A08AE, that is 4, 10 and 2222.
  v->dwBuildNumber =
      ((v->dwMajorVersion & 0xFF) << 24) | ((v->dwMinorVersion & 0xFF) << 16) | (build & 0xFFFF);
  std::string sub;
  if (ReadRegistryText(HKEY_LOCAL_MACHINE, k9xKey, "SubVersionNumber", &sub))
    CopyText(sub, v->szCSDVersion);
  return true;
}

}  // namespace

bool ReadRegistryText(HKEY root, const char* key, const char* value, std::string* text) {
  DWORD type = 0;
  std::string data;
  if (!ReadRaw(root, key, value, &type, &data)) return false;
  const size_t nul = data.find('\0');
  *text = nul == std::string::npos ? data : data.substr(0, nul);
  return true;
}

bool ReadRegistryDword(HKEY root, const char* key, const char* value, DWORD* number) {
  DWORD type = 0;
  std::string data;
  // Only a REG_DWORD of exactly four bytes is accepted; otherwise *number keeps its old value.
  if (!ReadRaw(root, key, value, &type, &data) || type != REG_DWORD || data.size() != 4) {
    return false;
  }
  memcpy(number, data.data(), 4);
  return true;
}

OSVERSIONINFOEXA SystemVersion(bool* extendedForm) {
  OSVERSIONINFOEXA v;
  memset(&v, 0, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  // Three states are needed: when the key does not say, the platform decides, and NT answers the
  // extended form while the others do not.
  int extended = -1;  // not said
  if (FromIdentityKey(&v, &extended)) {
    if (extendedForm) {
      *extendedForm = extended < 0 ? v.dwPlatformId == VER_PLATFORM_WIN32_NT : extended != 0;
    }
    return v;
  }
  memset(&v, 0, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  if (FromNtKey(&v) || From9xKey(&v)) {
    if (extendedForm) *extendedForm = v.dwPlatformId == VER_PLATFORM_WIN32_NT;
    return v;
  }
  // Reached when no key identifies a system: version 6.2, build 9200, a workstation.
  memset(&v, 0, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  v.dwPlatformId = VER_PLATFORM_WIN32_NT;
  v.dwMajorVersion = 6;
  v.dwMinorVersion = 2;
  v.dwBuildNumber = 9200;
  v.wProductType = VER_NT_WORKSTATION;
  if (extendedForm) *extendedForm = true;
  return v;
}

bool SystemIsWin9xFamily() {
  return SystemVersion(nullptr).dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The caller must set the size field beforehand, since it is what tells the two structure forms
  // apart.
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  bool extendedForm = true;
  const OSVERSIONINFOEXA v = SystemVersion(&extendedForm);
  // A system without the extended form refuses the larger structure, so that a caller can fall
  // back to the short one.
  if (size == sizeof(OSVERSIONINFOEXA) && !extendedForm) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The short structure is the beginning of the extended one, so copying fewer bytes yields it.
  // The copy also brings the extended size along, which is why the caller's own size is put back.
  memcpy(info, &v, size);
  info->dwOSVersionInfoSize = size;
  return TRUE;
}
