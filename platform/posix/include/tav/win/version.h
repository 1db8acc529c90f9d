// GetVersionExA: the system's version identity, from the registry store.
//
// The numbers come from the first of these that the store holds:
// 1. The key HKLM\SOFTWARE\Tavilon\SystemIdentity, which `tavilon-info capture` writes from
//    what the version query answered on the captured machine: DWORD values "PlatformId",
//    "MajorVersion", "MinorVersion", "BuildNumber", "ServicePackMajor", "ServicePackMinor",
//    "SuiteMask", "ProductType" and the text "CSDVersion" (missing values count as 0 or
//    ""); "ExtendedForm" 0 or 1 tells whether the extended form is answered (without it,
//    on NT only). Its text "WindowsDirectory" is the Windows folder (tav/win/folders.h).
// 2. The values Windows NT keeps in HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion:
//    "CurrentMajorVersionNumber" and "CurrentMinorVersionNumber" (DWORDs), else the text
//    "CurrentVersion" ("6.1"); "CurrentBuildNumber"; "CSDVersion"; with the product type
//    from "ProductType" of HKLM\SYSTEM\CurrentControlSet\Control\ProductOptions (WinNT 1,
//    LanmanNT 2, ServerNT 3, any case; 1 without it) and the suite mask from the names
//    listed in its "ProductSuite".
// 3. The version number that the 95/98/Me family keeps in the key
//    HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion, "VersionNumber" ("4.10.2222"), and "SubVersionNumber" as the service
//    pack text: platform 1, the build number carrying major and minor in its high word.
// 4. Otherwise: NT 6.2 build 9200, a workstation without service pack or suites, which is
//    what Windows answers a program without a compatibility manifest.
//
// The structure size must be 148 (basic) or 156 (extended); anything else answers FALSE
// with ERROR_INSUFFICIENT_BUFFER. A 95/98/Me identity refuses the extended size the same
// way, as those systems do (unless a captured identity says its system answered it).
#pragma once
#include "tav/win/types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

#define VER_SUITE_SMALLBUSINESS 0x00000001
#define VER_SUITE_ENTERPRISE 0x00000002
#define VER_SUITE_BACKOFFICE 0x00000004
#define VER_SUITE_COMMUNICATIONS 0x00000008
#define VER_SUITE_TERMINAL 0x00000010
#define VER_SUITE_SMALLBUSINESS_RESTRICTED 0x00000020
#define VER_SUITE_EMBEDDEDNT 0x00000040
#define VER_SUITE_DATACENTER 0x00000080
#define VER_SUITE_SINGLEUSERTS 0x00000100
#define VER_SUITE_PERSONAL 0x00000200
#define VER_SUITE_BLADE 0x00000400

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOEXA* LPOSVERSIONINFOEXA;

BOOL GetVersionExA(LPOSVERSIONINFOA info);
