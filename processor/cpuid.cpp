#include "processor/cpuid.h"

#include <cstring>

#include "processor/cpu_instructions.h"

namespace {

class LiveSource : public CpuidSource {
 public:
  DWORD FamilyCode() override { return LiveCpuidFamilyCode(); }
  void Execute(DWORD leaf, DWORD regs[4]) override { LiveCpuidExecute(leaf, regs); }
};

LiveSource g_live;
CpuidSource* g_source = &g_live;

bool Present() { return CurrentCpuid().FamilyCode() == 3; }

void Run(DWORD leaf, DWORD regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  CurrentCpuid().Execute(leaf, regs);
}

void PutRegister(char* out, DWORD value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

const CpuVendor kCpuVendors[8] = {
    {"GenuineIntel", "Intel(R)"},      {"AuthenticAMD", "Advanced Micro Devices"},
    {"CyrixInstead", "Cyrix"},         {"NexGenDriven", "NextGen"},
    {"UMC UMC UMC ", "UMC"},           {"CentaurHauls", "IDT"},
    {"RiseRiseRise", "Rise(TM)"},      {"GenuineTMx86", "Transmeta"},
};

CpuidSource& LiveCpuid() { return g_live; }

CpuidSource* SetCpuidSource(CpuidSource* source) {
  CpuidSource* previous = g_source;
  g_source = source ? source : &g_live;
  return previous;
}

CpuidSource& CurrentCpuid() { return *g_source; }

BOOL GetCPUIDMaxLeaf(DWORD* maxLeaf) {
  if (!Present()) {
    *maxLeaf = 0;
    return 0;
  }
  DWORD regs[4];
  Run(0, regs);
  *maxLeaf = regs[0];
  return 1;
}

BOOL GetCPUIDLeafEAX(DWORD* value) {
  if (!Present()) return 0;
  DWORD regs[4];
  Run(*value, regs);
  *value = regs[0];
  return 1;
}

BOOL ExecuteCPUID(DWORD leaf, DWORD* eax, DWORD* ebx, DWORD* ecx, DWORD* edx) {
  if (!Present()) return 0;
  DWORD regs[4];
  Run(leaf, regs);
  *eax = regs[0];
  *ebx = regs[1];
  *ecx = regs[2];
  *edx = regs[3];
  return 1;
}

BOOL GetProcessorSignature(WORD* type, WORD* family, WORD* model, WORD* stepping, char* vendor,
                           DWORD* features) {
  *type = *family = *model = *stepping = 0;
  *features = 0;
  memset(vendor, 0, 17);
  const DWORD code = CurrentCpuid().FamilyCode();
  if (code != 3) {
    *family = static_cast<WORD>(code);
    return 0;
  }
  DWORD a = 0, b = 0, c = 0, d = 0;
  ExecuteCPUID(0, &a, &b, &c, &d);
  PutRegister(vendor, b);
  PutRegister(vendor + 4, d);
  PutRegister(vendor + 8, c);
  ExecuteCPUID(1, &a, &b, &c, &d);
  *stepping = static_cast<WORD>(a & 0xF);
  *model = static_cast<WORD>((a >> 4) & 0xF);
  const WORD decoded = static_cast<WORD>((a >> 8) & 0xF);
  *type = static_cast<WORD>((a >> 12) & 0x3);
  *family = decoded != 0 ? decoded : static_cast<WORD>(code);
  *features = d;
  return 1;
}

namespace {

// Leaf 0x80000000's EAX names a highest extended leaf only in the extended range; a
// processor without extended leaves answers it with the data of another leaf.
bool ExtendedRange(DWORD eax) { return (eax & 0xFFFF0000u) == 0x80000000u; }

}  // namespace

BOOL CPUIDHasLeaf(DWORD leaf) {
  if (!Present()) return 0;
  const bool extended = (leaf & 0x80000000u) != 0;
  DWORD highest = extended ? 0x80000000u : 0;
  if (!GetCPUIDLeafEAX(&highest)) return 0;
  if (extended && !ExtendedRange(highest)) return 0;
  return highest >= leaf ? 1 : 0;
}

BOOL GetBrandStringHead(char* text) {
  memset(text, 0, 17);
  if (!Present()) return 0;
  DWORD regs[4];
  Run(0, regs);
  if (!CPUIDHasLeaf(0x80000002u)) return 0;
  Run(0x80000002u, regs);
  for (int i = 0; i < 4; ++i) PutRegister(text + 4 * i, regs[i]);
  text[16] = '\0';
  return 1;
}

bool GetBrandString(std::string* brand) {
  brand->clear();
  if (!CPUIDHasLeaf(0x80000004u)) return false;
  char text[48];
  for (DWORD i = 0; i < 3; ++i) {
    DWORD regs[4];
    Run(0x80000002u + i, regs);
    for (int j = 0; j < 4; ++j) PutRegister(text + 16 * i + 4 * j, regs[j]);
  }
  brand->assign(text, strnlen(text, sizeof text));
  return true;
}

void GetExtendedVendorId(char* id) {
  memset(id, 0, 13);
  if (!Present()) return;
  DWORD regs[4];
  Run(0x80000000u, regs);
  if (!ExtendedRange(regs[0])) return;
  PutRegister(id, regs[1]);
  PutRegister(id + 4, regs[3]);
  PutRegister(id + 8, regs[2]);
}
