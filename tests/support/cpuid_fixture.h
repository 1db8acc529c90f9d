// Recorded CPUID sources built in code: the vendor leaf, the signature leaf, the cache
// leaf and the brand-string leaves of a made-up processor.
#pragma once
#include <cstring>
#include <string>

#include "processor/recorded_cpuid.h"

// Four characters of a text as the register that holds them.
inline DWORD RegisterOf(const char* text) {
  DWORD value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(text[i]);
  return value;
}

// Leaf 0: the highest standard leaf and the 12-character identification (EBX, EDX, ECX).
inline void SetVendor(RecordedCpuid& cpu, const char* id, DWORD maxLeaf) {
  cpu.SetLeaf(0, maxLeaf, RegisterOf(id), RegisterOf(id + 8), RegisterOf(id + 4));
}

// Leaf 1: type, family, model, stepping in EAX (plus extended fields), brand index in
// EBX, feature flags in EDX.
inline void SetSignature(RecordedCpuid& cpu, DWORD type, DWORD family, DWORD model,
                         DWORD stepping, DWORD brandIndex = 0, DWORD features = 0,
                         DWORD extFamilyModel = 0) {
  cpu.SetLeaf(1, extFamilyModel | (type << 12) | (family << 8) | (model << 4) | stepping,
              brandIndex, 0, features);
}

// Leaf 2 with the cache descriptor D in the low byte of EDX.
inline void SetDescriptor(RecordedCpuid& cpu, DWORD d) {
  cpu.SetLeaf(2, 0x03020101, 0, 0, 0x0C040800 | d);
}

// Leaf 0x80000000 with the highest extended leaf, and the brand string (up to 48 bytes,
// zero-filled) in 0x80000002 to 0x80000004.
inline void SetBrand(RecordedCpuid& cpu, const std::string& brand, DWORD maxExtended = 0x80000004) {
  cpu.SetLeaf(0x80000000u, maxExtended, 0, 0, 0);
  char text[48] = {};
  memcpy(text, brand.data(), brand.size() < 48 ? brand.size() : 48);
  for (DWORD i = 0; i < 3; ++i) {
    const char* p = text + 16 * i;
    cpu.SetLeaf(0x80000002u + i, RegisterOf(p), RegisterOf(p + 4), RegisterOf(p + 8),
                RegisterOf(p + 12));
  }
}
