// The SMBIOS name tables, each stored as a string set (every text NUL-terminated, one
// further NUL at the end: the literal's own) and read with GetNthString.
#include <cstddef>

#include "collectors/smbios.h"

namespace {

// The number of texts in a string set held in an array of size bytes.
template <size_t N>
constexpr int CountTexts(const char (&set)[N]) {
  // Each NUL followed by another byte ends one text; the NUL that opens the closing pair ends the
  // last one, which the loop leaves uncounted. For "A\0B\0" the array is A, NUL, B, NUL, NUL: the
  // loop counts 1 and the result is 2.
  int count = 0;
  size_t i = 0;
  // The test i + 1 < N comes first, so set[i + 1] stays inside the array. Without a zero pair the
  // result is -1, which matches no expected count.
  while (i + 1 < N && !(set[i] == 0 && set[i + 1] == 0)) {
    if (set[i] == 0) ++count;
    ++i;
  }
  // The text ending at the zero pair.
  return i + 1 < N ? count + 1 : -1;
}

// The position is the chassis value without its top bit, 0 to 24, so an entry may not be moved,
// dropped or inserted in the middle. Each line needs its own \0: without it two names would run
// together and each later name would answer to a value one too low.
constexpr char kChassisNames[] =
    "Not Defined\0"
    "Other\0"
    "Unknown\0"
    "Desktop\0"
    "Low Profile Desktop\0"
    "Pizza Box\0"
    "Mini Tower\0"
    "Tower\0"
    "Portable\0"
    "Lap Top\0"
    "Notebook\0"
    "Hand Held\0"
    "Docking Station\0"
    "All in On\0"
    "Sub Notebook\0"
    "Space-Saving\0"
    "Lunch Box\0"
    "Main Server Chassis\0"
    "Expansion Chassis\0"
    "SubChassis\0"
    "Bus Expansion Chassis\0"
    "Peripheral Chassis\0"
    "RAID Chassis\0"
    "Rack Mount Chassis\0"
    "Sealed-case PC\0";
// Stops the build when the number of names is off; a changed order passes unnoticed.
static_assert(CountTexts(kChassisNames) == 25, "chassis names");

// Indexed by the wake-up byte, 0 to 8.
constexpr char kWakeupNames[] =
    "Reserved\0"
    "Other\0"
    "Unknown\0"
    "APM Timer\0"
    "Modem Ring\0"
    "LAN Remote\0"
    "Power Switch\0"
    "PCI PME#\0"
    "AC Power Restored\0";
static_assert(CountTexts(kWakeupNames) == 9, "wake-up names");

// Texts 0 to 31 belong to the double word at 0x0A and 32 to 63 to the one at 0x0E. Repeated and
// reserved texts hold their places so that the bit number stays the index.
constexpr char kCharacteristicTexts[] =
    "Reserved\0"
    "Reserved\0"
    "Unknown\0"
    "BIOS Characteristics not supported\0"
    "ISA is supported\0"
    "MCA is supported\0"
    "EISA is supported\0"
    "PCI is supported\0"
    "PC Card is supported\0"
    "Plag and Play is supported\0"
    "APM is supported\0"
    "BIOS is Upgradeable(Flash)\0"
    "BIOS shadowing is allowed\0"
    "VL-VESA is supported\0"
    "ESCD support is available\0"
    "Boot form CD is supported\0"
    "Selectable Boot is supported\0"
    "BIOS ROM is socketed\0"
    "Boot form PC Card is supported\0"
    "EDD(Enhanced Disk Drive) Specification is supported\0"
    "Int13h - Japanese Floppy for NEC 9800 1.2mb is supported\0"
    "Int13h - Japanese Floppy for TOSHIBA 1.2mb is supported\0"
    "Int13h - 5.25in/360KB Floppy Services are supported\0"
    "Int13h - 5.25in/1.2MB Floppy Services are supported\0"
    "Int13h - 3.5in/720KB Floppy Services are supported\0"
    "Int13h - 3.5in/2.88MB Floppy Services are supported\0"
    "Int05h Print Screen Service is supported\0"
    "Int09h 8042 Keyboard Services are supported\0"
    "Int14h Serial Services are supported\0"
    "Int17h Printer Services are supported\0"
    "Int10h CGA/Mono Video Services are supported\0"
    "NEC PC-98\0"
    "Reserved for BIOS Vendoer(B32)\0"
    "Reserved for BIOS Vendoer(B33)\0"
    "Reserved for BIOS Vendoer(B34)\0"
    "Reserved for BIOS Vendoer(B35)\0"
    "Reserved for BIOS Vendoer(B36)\0"
    "Reserved for BIOS Vendoer(B37)\0"
    "Reserved for BIOS Vendoer(B38)\0"
    "Reserved for BIOS Vendoer(B39)\0"
    "Reserved for BIOS Vendoer(B40)\0"
    "Reserved for BIOS Vendoer(B41)\0"
    "Reserved for BIOS Vendoer(B42)\0"
    "Reserved for BIOS Vendoer(B43)\0"
    "Reserved for BIOS Vendoer(B44)\0"
    "Reserved for BIOS Vendoer(B45)\0"
    "Reserved for BIOS Vendoer(B46)\0"
    "Reserved for BIOS Vendoer(B47)\0"
    "Reserved for System Vendoer(B48)\0"
    "Reserved for System Vendoer(B49)\0"
    "Reserved for System Vendoer(B50)\0"
    "Reserved for System Vendoer(B51)\0"
    "Reserved for System Vendoer(B52)\0"
    "Reserved for System Vendoer(B53)\0"
    "Reserved for System Vendoer(B54)\0"
    "Reserved for System Vendoer(B55)\0"
    "Reserved for System Vendoer(B56)\0"
    "Reserved for System Vendoer(B57)\0"
    "Reserved for System Vendoer(B58)\0"
    "Reserved for System Vendoer(B59)\0"
    "Reserved for System Vendoer(B60)\0"
    "Reserved for System Vendoer(B61)\0"
    "Reserved for System Vendoer(B62)\0"
    "Reserved for System Vendoer(B63)\0";
static_assert(CountTexts(kCharacteristicTexts) == 64, "characteristic texts");

// The separate literals matter before "1394": escapes are read before literals are joined, whereas
// within one literal \0 and the digits 13 would form the octal escape \013.
constexpr char kExtension1Texts[] =
    "ACPI is supported\0"
    "USB Legacy is supported\0"
    "AGP is supported\0"
    "I20 boot is supported\0"
    "LS-120 boot is supported\0"
    "ATAPI ZIP Drive boot is supported\0"
    "1394 boot is supported\0"
    "Smart Battery is supported\0";
static_assert(CountTexts(kExtension1Texts) == 8, "extension byte 1 texts");

// Bits 2 to 7 have texts too, so a reserved bit that is set still yields a named item.
constexpr char kExtension2Texts[] =
    "BIOS Boot Specification supported\0"
    "Function key-initiated Network Service boot supported\0"
    "Reserved(EX2_B2)\0"
    "Reserved(EX2_B3)\0"
    "Reserved(EX2_B4)\0"
    "Reserved(EX2_B5)\0"
    "Reserved(EX2_B6)\0"
    "Reserved(EX2_B7)\0";
static_assert(CountTexts(kExtension2Texts) == 8, "extension byte 2 texts");

}  // namespace

// The tables have static storage, so callers may keep these pointers while the module is loaded
// and must not free them.
const char* SMBIOSChassisNames() { return kChassisNames; }
const char* SMBIOSWakeupNames() { return kWakeupNames; }
const char* SMBIOSCharacteristicTexts() { return kCharacteristicTexts; }
const char* SMBIOSExtension1Texts() { return kExtension1Texts; }
const char* SMBIOSExtension2Texts() { return kExtension2Texts; }
