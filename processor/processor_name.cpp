#include "processor/processor_name.h"

#include <cstdio>
#include <cstring>

#include "processor/cpuid.h"
#include "textutil/ansi_text.h"

namespace {

const size_t kTextBuffer = 512;  // each caller buffer and the registry value buffer

struct Signature {
  BOOL present = 0;
  WORD type = 0;
  WORD family = 0;
  WORD model = 0;
  WORD stepping = 0;
  char vendor[17] = {};
  DWORD features = 0;
};

Signature ReadSignature() {
  Signature s;
  s.present =
      GetProcessorSignature(&s.type, &s.family, &s.model, &s.stepping, s.vendor, &s.features);
  return s;
}

bool Primary(const Signature& s) { return s.type == 0 || s.type == 2; }
bool OverDrive(const Signature& s) { return s.type == 1; }

struct Texts {
  std::string vendor;
  std::string name;
  std::string remark;
};

void Set(Texts* t, const char* name, const char* remark) {
  t->name = name;
  t->remark = remark;
}

// The brand string replaces the name when the processor reports it.
void NameByBrandString(Texts* t) {
  std::string brand;
  if (GetBrandString(&brand)) t->name = brand;
}

void IntelFamily4(const Signature& s, Texts* t) {
  switch (s.model) {
    case 0: Set(t, "486(TM)DX", "25/33"); break;
    case 1: Set(t, "486(TM)", "50"); break;
    case 2: Set(t, "486SX", ""); break;
    case 3: Set(t, "DX2(TM)", ""); break;
    case 4: Set(t, "486 SL", ""); break;
    case 5: Set(t, "SX2(TM)", ""); break;
    case 7: Set(t, "DX2(TM)", "Writeback Enhanced"); break;
    case 8: Set(t, "DX4(TM) or DX4(TM) OverDrive(R)", ""); break;
    default: break;
  }
}

void IntelFamily5(const Signature& s, Texts* t) {
  if (s.type == 0 && s.model == 1) {
    Set(t, "Pentium(R)/Pentium(R) OverDrive(R)", "60/66");
    return;
  }
  t->name = "Pentium(R)";
  const char* mmx = "Pentium(R) Processor with MMX(TM)";
  if (Primary(s) && s.model == 2) {
    switch (s.stepping) {
      case 1: t->remark = "(Step 1)"; break;
      case 2: t->remark = "(Step 2)"; break;
      case 4: t->remark = "(Step 4)"; break;
      case 5: t->remark = "(Step 5)"; break;
      case 6: t->remark = "(Step 6)"; break;
      case 11: t->remark = "(Step B)"; break;
      case 12: t->remark = "(Step C)"; break;
      default: break;
    }
  } else if (Primary(s) && s.model == 7 && s.stepping == 0) {
    t->remark = "(Step 0)";
  } else if (OverDrive(s) && s.model == 2) {
    t->name = "Pentium(R) OverDrive(R) Processor for Pentium";
  } else if (OverDrive(s) && s.model == 3) {
    t->name = "Pentium(R) OverDrive(R) Processor for Intel(R) 486(TM) Based System";
  } else if (Primary(s) && s.model == 4) {
    t->name = mmx;
    t->remark = s.stepping == 4 ? "Model 4 (Step 4)"
                : s.stepping == 3 ? "Model 4 (Step 3)"
                                  : "Model 4";
  } else if (Primary(s) && s.model == 8) {
    Set(t, mmx, "Model 8");
  }
}

// The family-6 names by cache descriptor; nullptr keeps the name.
const char* Family6ByDescriptor(int column, DWORD d) {
  static const char* const kLow[3][6] = {
      {"Celeron(TM)", "Celeron(TM)", "Pentium(R) II", "Pentium(R) II or Pentium(R) II Xeon(TM)",
       "Pentium(R) II Xeon(TM)", "Pentium(R) II Xeon(TM)"},
      {"Pentium(R) III Based Celeron(TM)", "Pentium(R) III Based Celeron(TM)", "Pentium(R) III",
       "Pentium(R) III or Pentium(R) III Xeon(TM)", "Pentium(R) III Xeon(TM)",
       "Pentium(R) III Xeon(TM)"},
      {"Pentium(R) III Based Celeron(TM)", "Pentium(R) III Based Celeron(TM)", "Pentium(R) III",
       "Pentium(R) III or Pentium(R) III Xeon(TM)", "Pentium(R) III Xeon(TM)",
       "Pentium(R) III Xeon(TM)"},
  };
  if (d >= 0x40 && d <= 0x45) return kLow[column][d - 0x40];
  if (column == 0) return "Pentium(R) II Based CPU";
  if (column == 1) return nullptr;
  switch (d) {
    case 0x81: return "Celeron(TM)";
    case 0x82:
    case 0x83: return "Pentium(R) III or Pentium(R) III Xeon(TM)";
    case 0x84:
    case 0x85: return "Pentium(R) III Xeon(TM)";
    default: return nullptr;
  }
}

// A family-6 model of 0x10 or more (the extended model field of leaf 1 is not 0) is a
// later processor whatever its low four model bits say: Penryn (0x17) is no Pentium III,
// Clarkdale (0x25) no Pentium II.
bool LaterFamily6Model() {
  DWORD a = 0, b = 0, c = 0, d = 0;
  ExecuteCPUID(1, &a, &b, &c, &d);
  return ((a >> 16) & 0xF) != 0;
}

void IntelFamily6(const Signature& s, Texts* t) {
  const DWORD d = GetL2CacheDescriptor();
  t->name = "Pentium(R) Pro";
  int column = -1;
  if (s.model >= 9 || LaterFamily6Model()) {
    // Every later family-6 processor (Pentium M, Core and on) names itself in its brand
    // string; the fixed text is only for those that have none.
    t->name = "Pentium(R) III or Pentium(R) III Based CPU";
    NameByBrandString(t);
  } else if (Primary(s) && s.model == 1) {
    if (s.stepping == 1 || s.stepping == 2) {
      t->remark = "150 (Step 1/2)";
    } else if (s.stepping == 6) {
      t->remark = "180/200 (Step 6 )";
    } else if (s.stepping == 7 || s.stepping == 9) {
      t->remark = "166/180/200 (Step 7/9)";
    }
  } else if (s.model == 3) {
    t->name = "Pentium(R) II";
  } else if (s.model == 5 || s.model == 6) {
    column = 0;
  } else if (s.model == 7) {
    t->name = "Pentium(R) III or Pentium(R) III Based CPU";
    column = 1;
  } else if (s.model == 8) {
    t->name = "Celeron(TM), Pentium(R) III or Pentium(R) III Xeon(TM)";
    column = 2;
  }
  if (column >= 0) {
    const char* name = Family6ByDescriptor(column, d);
    if (name) t->name = name;
  }
  t->remark += GetL2CacheText(static_cast<int>(d));
}

void Intel(const Signature& s, Texts* t) {
  switch (s.family) {
    case 4: IntelFamily4(s, t); break;
    case 5: IntelFamily5(s, t); break;
    case 6: IntelFamily6(s, t); break;
    case 15:
      t->name = "Pentium(R) 4";
      t->remark += GetL2CacheText(static_cast<int>(GetL2CacheDescriptor()));
      break;
    default: break;
  }
  DWORD a = 0, b = 0, c = 0, d = 0;
  ExecuteCPUID(1, &a, &b, &c, &d);
  switch (b & 0xFF) {
    case 1: t->name = "Celeron(TM)"; break;
    case 2: t->name = "Pentium(R) III"; break;
    case 3: t->name = "Pentium(R) III Xeon(TM)"; break;
    case 8: t->name = "Pentium(R) 4"; break;
    default: break;
  }
}

void Amd(const Signature& s, Texts* t) {
  static const char* const kK5K6[10] = {
      "AMD-K5(TM)", "AMD-K5(TM)", "AMD-K5(TM)", "AMD-K5(TM)", nullptr, nullptr,
      "AMD-K6(TM)", "AMD-K6(TM)", "AMD-K6(TM)-2", "AMD-K6(TM)-III"};
  static const char* const kK5K6Remark[10] = {"(Model 0)", "(Model 1)", "(Model 2)", "(Model 3)",
                                              nullptr,     nullptr,     "(Model6)",  "(Model7)",
                                              "(Model8)",  "(Model9)"};
  if (s.family == 5 && s.model < 10 && kK5K6[s.model]) {
    Set(t, kK5K6[s.model], kK5K6Remark[s.model]);
  } else if (s.family == 5 && s.model == 13) {
    Set(t,
        s.stepping <= 3   ? "AMD-K6(TM)-III+"
        : s.stepping <= 7 ? "AMD-K6(TM)-2+"
                          : "AMD-K6(TM)-2+/AMD-K6(TM)-III+",
        "");
  } else if (s.family == 6 && (s.model == 1 || s.model == 2 || s.model == 4)) {
    Set(t, "AMD Athlon(TM)", "");
  } else if (s.family == 6 && s.model == 3) {
    Set(t, "AMD Duron(TM)", "");
  } else if (s.family == 4 && s.model == 1) {
    Set(t, "Am486(R)DX", "");
  } else if (s.family == 4 && s.model == 3) {
    Set(t, "Am486(R)DX2", "Write through");
  } else if (s.family == 4 && s.model == 7) {
    Set(t, "Am486(R)DX2", "Write back");
  } else if (s.family == 4 && s.model == 8) {
    Set(t, "Am486(R)DX4 or Am5x86(R)", "Write through");
  } else if (s.family == 4 && s.model == 9) {
    Set(t, "Am(R)486DX4", "Write back");
  } else if (s.family == 4 && s.model == 14) {
    Set(t, "Am5x86(R)", "Write through");
  } else if (s.family == 4 && s.model == 15) {
    Set(t, "Am5x86(R)", "Write back");
  } else {
    NameByBrandString(t);
  }
}

void Cyrix(const Signature& s, Texts* t) {
  if (s.family == 4) {
    if (s.model == 4) t->name = "MediaGX";
    if (s.model == 9) t->name = "5x86";
  } else if (s.family == 5) {
    if (s.model == 2) t->name = "6x86";
    if (s.model == 4) t->name = "GXm";
    if (s.model == 5) {
      t->vendor = "VIA";
      t->name = "Cyrix III";
    }
  } else if (s.family == 6) {
    t->name = "6x86MX/MII";
  } else {
    NameByBrandString(t);
  }
}

void Idt(const Signature& s, Texts* t) {
  if (s.family == 5 && s.model == 4) {
    t->name = "WinChip C6";
  } else if (s.family == 5 && s.model == 8) {
    t->name = "WinChip 2";
  } else if (s.family == 5 && s.model == 9) {
    t->name = "WinChip C3";
  } else {
    NameByBrandString(t);
  }
}

void Rise(const Signature& s, Texts* t) {
  if (s.family == 5 && (s.model == 0 || s.model == 2)) t->name = "mP6(TM)";
}

void Transmeta(Texts* t) {
  Set(t, "Crusoe(TM)", "");
  NameByBrandString(t);
}

void ApplyVendorRules(const Signature& s, Texts* t) {
  int index = -1;
  for (int i = 0; i < 8 && index < 0; ++i) {
    if (memcmp(s.vendor, kCpuVendors[i].id, 12) == 0) index = i;
  }
  if (index < 0) {
    char extended[13];
    GetExtendedVendorId(extended);
    if (memcmp(extended, kTransmetaExtendedId, 12) == 0) index = 7;
  }
  if (index < 0) return;
  t->vendor = kCpuVendors[index].text;
  switch (index) {
    case 0: Intel(s, t); break;
    case 1: Amd(s, t); break;
    case 2: Cyrix(s, t); break;
    case 3: t->name = "Nx586"; break;
    case 4: t->name = "U486/U5"; break;
    case 5: Idt(s, t); break;
    case 6: Rise(s, t); break;
    default: Transmeta(t); break;
  }
}

// One override value: its data cut at the size the query returned and at its first zero
// byte. A value that does not fit the buffer with its terminator counts as absent.
bool ReadOverride(HKEY key, const std::string& name, std::string* text) {
  char buffer[kTextBuffer];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                       &size) != ERROR_SUCCESS) {
    return false;
  }
  if (size > sizeof buffer) return false;
  const void* zero = memchr(buffer, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : size;
  if (length > kTextBuffer - 1) return false;
  text->assign(buffer, length);
  return true;
}

std::string Hex(DWORD value) {
  char text[16];
  snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

void ApplyOverrides(const Signature& s, Texts* t) {
  const std::string id(s.vendor, strnlen(s.vendor, 12));
  const std::string d = Hex(GetL2CacheDescriptor());
  const std::string fm = id + " " + Hex(s.family) + " " + Hex(s.model);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProcessorOverrideKey, 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  std::string text;
  if (ReadOverride(key, id, &text)) t->vendor = text;
  if (ReadOverride(key, fm + " " + d + " N", &text)) t->name = text;
  if (ReadOverride(key, fm + " N", &text)) t->name = text;
  if (ReadOverride(key, fm + " " + d + " A", &text)) t->remark = text;
  if (ReadOverride(key, fm + " A", &text)) t->remark = text;
  RegCloseKey(key);
}

}  // namespace

std::string GetL2CacheText(int descriptor) {
  switch (descriptor) {
    case 0x40:
    case 0x80: return " No L2 Cache";
    case 0x41:
    case 0x81: return " 128KB L2 Cache";
    case 0x42:
    case 0x82: return " 256KB L2 Cache";
    case 0x43:
    case 0x83: return " 512KB L2 Cache";
    case 0x44:
    case 0x84: return " 1MB L2 Cache";
    case 0x45:
    case 0x85: return " 2MB L2 Cache";
    default: return "";
  }
}

DWORD GetL2CacheDescriptor() {
  if (!CPUIDHasLeaf(2)) return 0;
  DWORD a = 0, b = 0, c = 0, d = 0;
  ExecuteCPUID(2, &a, &b, &c, &d);
  return d & 0xFF;
}

BOOL GetProcessorName(char* vendorText, char* processorName, char* remark) {
  Texts t;
  const Signature s = ReadSignature();
  if (s.present) {
    const std::string id(s.vendor, strnlen(s.vendor, 12));
    t.vendor = id;
    char generic[96];
    snprintf(generic, sizeof generic, "%s Family %d Model %d Step %d", id.c_str(), s.family,
             s.model, s.stepping);
    t.name = generic;
  }
  if (s.family == 1 || s.family == 2) {
    t.vendor = "Intel(R)";
    t.name = s.family == 1 ? "i80386" : "i80486";
    t.remark = "(or Compatible)";
  } else if (s.family == 0 || s.family == 3) {
    t.vendor = "Unknown";
  } else {
    ApplyVendorRules(s, &t);
  }
  const Signature again = ReadSignature();
  if (again.present) ApplyOverrides(again, &t);
  const int size = static_cast<int>(kTextBuffer);
  textutil::CopyToBuffer(t.vendor, vendorText, size);
  textutil::CopyToBuffer(t.name, processorName, size);
  textutil::CopyToBuffer(t.remark, remark, size);
  return 1;
}
