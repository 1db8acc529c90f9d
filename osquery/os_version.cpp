/*
 * Reads the Windows version into an OsVersion and answers yes-or-no questions about it. Most live
 * predicates take a new QueryOsVersion result and pass it to their *For twin, which works on the
 * given data alone. The workstation and server checks may also need the registry's product type,
 * which WithRegistry fetches only when NTProductFor would use it. IsAdministrator looks at the
 * groups in the process token instead. Nothing is kept between calls, so no call has to come
 * first.
 */
#include "osquery/os_version.h"

#include <cstring>
#include <vector>

#include "osquery/registry_text.h"
#include "tav/platform.h"

// The extern declaration in the header gives this const array external linkage, so the terminal
// server check can read ProductSuite under the same key.
const char kProductOptions[] = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

namespace {

// The registry's ProductType; false when it cannot be read.
bool ProductTypeText(std::string* text) {
  // A missing key and an unreadable value both come out as false here; callers need no finer
  // answer.
  return ReadRegistryTextValue(HKEY_LOCAL_MACHINE, kProductOptions, "ProductType", 512, text) ==
         RegistryRead::kRead;
}

// On major version 5 the extended product type decides; otherwise the registry's
// ProductType, compared after upper-casing.
int NTProductFor(const OsVersion& v, const char* productTypeText, bool server) {
  if (!IsWinNTFor(v)) return 0;
  if (IsWinNTMajorFor(v, 5)) {
    // Without the extended form productType is only its default 0, which the server test below
    // would take for a server.
    if (!v.extended) return 0;
    // Product type 1 is a workstation and every other value counts as a server, so on version 5
    // exactly one of the two questions is answered 1.
    return server ? v.productType != 1 : v.productType == 1;
  }
  if (!productTypeText) return 0;
  std::string upper = productTypeText;
  // Upper-cases in place, so that a stored "ServerNT" matches "SERVERNT" below.
  if (!upper.empty()) CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
  // LANMANNT is the type of a domain controller, which counts as a server too.
  if (server) return upper == "SERVERNT" || upper == "LANMANNT";
  return upper == "WINNT";
}

int WithRegistry(bool server) {
  const OsVersion v = QueryOsVersion();
  std::string text;
  // The conditions run left to right, so the registry is opened only on NT with a major version
  // other than 5. A failed read passes null on, which answers 0 to both questions.
  const bool read = IsWinNTFor(v) && !IsWinNTMajorFor(v, 5) && ProductTypeText(&text);
  return NTProductFor(v, read ? text.c_str() : nullptr, server);
}

}  // namespace

OsVersion QueryOsVersion() {
  OsVersion v;
  OSVERSIONINFOA basic;
  memset(&basic, 0, sizeof basic);
  // The system tells the basic structure from the extended one by this size, so it must be set
  // before the call.
  basic.dwOSVersionInfoSize = sizeof basic;
  GetVersionExA(&basic);
  v.platform = basic.dwPlatformId;
  v.major = basic.dwMajorVersion;
  v.minor = basic.dwMinorVersion;
  // On Windows 9x the high word repeats the major and minor version: 0x040A08AE is 4.10 with build
  // 0x08AE, which is 2222. The build comparisons below need the low word alone.
  v.buildLow = basic.dwBuildNumber & 0xFFFF;
  v.servicePack.assign(basic.szCSDVersion, strnlen(basic.szCSDVersion, sizeof basic.szCSDVersion));
  OSVERSIONINFOEXA ex;
  memset(&ex, 0, sizeof ex);
  ex.dwOSVersionInfoSize = sizeof ex;
  // A system that does not know the larger structure fails this call; extended then stays false
  // and both fields keep their 0.
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) {
    v.extended = true;
    v.suiteMask = ex.wSuiteMask;
    v.productType = ex.wProductType;
  }
  return v;
}

int IsWin32sFor(const OsVersion& v) { return v.platform == 0; }
int IsWin9xFor(const OsVersion& v) { return v.platform == 1; }
// The 9x predicates tell the releases apart by minor version alone (0, 10 and 90); major is not
// looked at.
int IsWin95For(const OsVersion& v) { return v.platform == 1 && v.minor == 0; }
int IsWin95BuildAbove950For(const OsVersion& v) { return IsWin95For(v) && v.buildLow > 950; }
// The same kind of strict bound as above, written the other way: 1111 answers 0 and 1112 answers
// 1.
int IsWin95BuildAbove1111For(const OsVersion& v) { return IsWin95For(v) && v.buildLow >= 1112; }
int IsWin98For(const OsVersion& v) { return v.platform == 1 && v.minor == 10; }
int IsWin98Build2222For(const OsVersion& v) { return v.platform == 1 && v.buildLow == 2222; }
int IsWinMeFor(const OsVersion& v) { return v.platform == 1 && v.minor == 90; }
int IsWinNTFor(const OsVersion& v) { return v.platform == 2; }
int IsWinNTMajorFor(const OsVersion& v, int major) {
  // The sign is tested before the cast, since -1 would otherwise turn into 0xFFFFFFFF and be
  // compared as a real version.
  return v.platform == 2 && major >= 0 && v.major == static_cast<uint32_t>(major);
}
int IsWinNT4For(const OsVersion& v) { return IsWinNTMajorFor(v, 4); }
int IsWin2000For(const OsVersion& v) { return IsWinNTMajorFor(v, 5) && v.minor == 0; }
int IsWin2000OrLaterFor(const OsVersion& v) { return v.platform == 2 && v.major >= 5; }
// Windows XP is major version 5 (minor 1 and up); 6.x and 10.0 are not XP.
int IsWinXPFor(const OsVersion& v) {
  // The product type keeps out servers that share major version 5, such as a 5.2 server. It holds
  // only when extended is set, so a system without the extended form answers 0.
  return v.extended && v.platform == 2 && v.major == 5 && v.minor >= 1 && v.productType == 1;
}
// Bit 0x200 of the suite mask splits XP in two: whenever IsWinXPFor answers 1, exactly one of Home
// and Professional does too.
int IsWinXPHomeFor(const OsVersion& v) { return IsWinXPFor(v) && (v.suiteMask & 0x200) != 0; }
int IsWinXPProfessionalFor(const OsVersion& v) {
  return IsWinXPFor(v) && (v.suiteMask & 0x200) == 0;
}
int IsNTWorkstationFor(const OsVersion& v, const char* productTypeText) {
  return NTProductFor(v, productTypeText, false);
}
int IsNTServerFor(const OsVersion& v, const char* productTypeText) {
  return NTProductFor(v, productTypeText, true);
}

int IsWin32s() { return IsWin32sFor(QueryOsVersion()); }
int IsWin9x() { return IsWin9xFor(QueryOsVersion()); }
int IsWin95() { return IsWin95For(QueryOsVersion()); }
int IsWin95BuildAbove950() { return IsWin95BuildAbove950For(QueryOsVersion()); }
int IsWin95BuildAbove1111() { return IsWin95BuildAbove1111For(QueryOsVersion()); }
int IsWin98() { return IsWin98For(QueryOsVersion()); }
int IsWin98Build2222() { return IsWin98Build2222For(QueryOsVersion()); }
int IsWinMe() { return IsWinMeFor(QueryOsVersion()); }
int IsWinMillennium() { return IsWinMe(); }
int IsWinNT() { return IsWinNTFor(QueryOsVersion()); }
int IsWinNTMajor(int major) { return IsWinNTMajorFor(QueryOsVersion(), major); }
int IsWinNT4() { return IsWinNT4For(QueryOsVersion()); }
int IsWin2000() { return IsWin2000For(QueryOsVersion()); }
int IsWin2000OrLater() { return IsWin2000OrLaterFor(QueryOsVersion()); }
int IsWinXP() { return IsWinXPFor(QueryOsVersion()); }
int IsWinXPHome() { return IsWinXPHomeFor(QueryOsVersion()); }
int IsWinXPProfessional() { return IsWinXPProfessionalFor(QueryOsVersion()); }
int IsNTWorkstation() { return WithRegistry(false); }
int IsNTServer() { return WithRegistry(true); }

// Compares each group SID in the process token with the built-in Administrators SID, and answers 0
// when a system call on the way fails.
int IsAdministrator() {
  if (!IsWinNT()) return 0;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token)) return 0;
  std::vector<BYTE> buffer(16);
  DWORD needed = 0;
  BOOL ok = GetTokenInformation(token, TokenGroups, buffer.data(), 16, &needed);
  // The first try has room for 16 bytes. When that is too little, the system reports the size in
  // needed and the second call uses a buffer of just that size.
  if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > 0) {
    buffer.assign(needed, 0);
    ok = GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed);
  }
  // The token is closed before the result is tested, so the failing path releases it as well.
  CloseHandle(token);
  if (!ok) return 0;
  SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
  PSID admins = nullptr;
  // Two subauthorities under the NT authority make S-1-5-32-544. The system allocates the SID, and
  // FreeSid below releases it.
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                0, 0, 0, 0, &admins)) {
    return 0;
  }
  // The group SIDs are pointers into buffer, so it must stay alive and unchanged until the loop
  // ends.
  const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  int answer = 0;
  for (DWORD i = 0; i < groups->GroupCount && !answer; ++i) {
    if (EqualSid(groups->Groups[i].Sid, admins)) answer = 1;
  }
  FreeSid(admins);
  return answer;
}

int GetOSVersionNumbers(uint32_t* platform, uint32_t* major, uint32_t* minor, uint32_t* build,
                        char* servicePack) {
  const OsVersion v = QueryOsVersion();
  // Each output is optional: a null pointer is passed over.
  if (platform) *platform = v.platform;
  if (major) *major = v.major;
  if (minor) *minor = v.minor;
  if (build) *build = v.buildLow;
  if (servicePack) {
    // At most 127 bytes are copied, which leaves the last of the caller's 128 for the NUL.
    const size_t n = v.servicePack.size() < 127 ? v.servicePack.size() : 127;
    memcpy(servicePack, v.servicePack.data(), n);
    servicePack[n] = '\0';
  }
  return v.platform == 2;
}
