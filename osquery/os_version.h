// Which Windows runs: version predicates, product type, administrator check.
//
// Each predicate asks the system afresh and answers 1 or 0; anything that cannot be read
// answers 0. The *For forms decide the same from given version data, so that every
// version can be checked anywhere.
#pragma once
#include <cstdint>
#include <string>

struct OsVersion {
  uint32_t platform = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t buildLow = 0;  // the low 16 bits of the build number
  std::string servicePack;
  bool extended = false;  // the extended form was answered: the two fields below hold
  uint16_t suiteMask = 0;
  uint8_t productType = 0;
};

// HKEY_LOCAL_MACHINE subkey of the product type and suite.
extern const char kProductOptions[];

// The system's answers: the basic form, then the extended one where the system gives it.
OsVersion QueryOsVersion();

int IsWin32sFor(const OsVersion& v);
int IsWin9xFor(const OsVersion& v);
int IsWin95For(const OsVersion& v);
int IsWin95BuildAbove950For(const OsVersion& v);
int IsWin95BuildAbove1111For(const OsVersion& v);
int IsWin98For(const OsVersion& v);
int IsWin98Build2222For(const OsVersion& v);
int IsWinMeFor(const OsVersion& v);
int IsWinNTFor(const OsVersion& v);
int IsWinNTMajorFor(const OsVersion& v, int major);
int IsWinNT4For(const OsVersion& v);
int IsWin2000For(const OsVersion& v);
int IsWin2000OrLaterFor(const OsVersion& v);
int IsWinXPFor(const OsVersion& v);
int IsWinXPHomeFor(const OsVersion& v);
int IsWinXPProfessionalFor(const OsVersion& v);
// productTypeText: the registry's ProductOptions "ProductType", null when unreadable.
int IsNTWorkstationFor(const OsVersion& v, const char* productTypeText);
int IsNTServerFor(const OsVersion& v, const char* productTypeText);

int IsWin32s();
int IsWin9x();
int IsWin95();
int IsWin95BuildAbove950();
int IsWin95BuildAbove1111();
int IsWin98();
int IsWin98Build2222();
int IsWinMe();
int IsWinMillennium();
int IsWinNT();
int IsWinNTMajor(int major);
int IsWinNT4();
int IsWin2000();
int IsWin2000OrLater();
int IsWinXP();
int IsWinXPHome();
int IsWinXPProfessional();
int IsNTWorkstation();
int IsNTServer();
int IsAdministrator();

// Writes platform, major, minor and build low word (each set to 0 first) and copies the
// service-pack text with its NUL into servicePack, which must hold 128 bytes. Answers 1
// when the platform is NT.
int GetOSVersionNumbers(uint32_t* platform, uint32_t* major, uint32_t* minor, uint32_t* build,
                        char* servicePack);
