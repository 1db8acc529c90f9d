// CPUID probing over recorded sources: the availability codes, the leaf operations, the
// signature and the brand-string head, and the dump reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "processor/cpuid.h"
#include "processor/recorded_cpuid.h"
#include "tests/support/cpuid_fixture.h"
#include "tests/support/test_files.h"

namespace {

// Drives the CPUID probing functions with hand-filled recordings, then checks the dump parser and,
// last, the live instruction. A probing test sets the leaves, puts the source in force with
// ScopedCpuidSource and then calls functions that take no source argument. Where it matters,
// outputs are filled with known values beforehand, so that a written zero can be told from an
// untouched byte. This structure holds one answer of GetProcessorSignature; its 20-byte vendor
// buffer leaves three bytes beyond the 17 that the call fills.
struct Signature {
  BOOL answer;
  WORD type, family, model, stepping;
  char vendor[20];
  DWORD features;
};

Signature ReadSignature() {
  Signature s;
  // A WORD that the call skipped would read 0xCCCC afterwards, and vendor[17] has to keep its
  // 0xCC.
  memset(&s, 0xCC, sizeof s);
  s.answer = GetProcessorSignature(&s.type, &s.family, &s.model, &s.stepping, s.vendor,
                                   &s.features);
  return s;
}

TEST(Cpuid, WithoutCpuidTheFamilyCodeStandsInAndNothingElseIsSet) {
  // With these family codes the signature call answers 0 and hands the code itself back as the
  // family.
  for (DWORD code : {1u, 2u, 0u}) {
    RecordedCpuid cpu;
    cpu.SetFamilyCode(code);
    SetVendor(cpu, "GenuineIntel", 1);  // never asked
    SetSignature(cpu, 0, 6, 8, 3, 0, 0x10);
    ScopedCpuidSource use(&cpu);
    const Signature s = ReadSignature();
    EXPECT_EQ(s.answer, 0) << code;
    EXPECT_EQ(s.family, code);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.model, 0);
    EXPECT_EQ(s.stepping, 0);
    EXPECT_EQ(s.features, 0u);
    // Exactly 17 zero bytes, nothing past them.
    EXPECT_EQ(std::string(s.vendor, 17), std::string(17, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(s.vendor[17]), 0xCC);

    // The refusals leave different things behind: the leaf read keeps the caller's 7, while the
    // highest-leaf query sets its output to 0.
    DWORD value = 7;
    EXPECT_EQ(GetCPUIDLeafEAX(&value), 0);
    EXPECT_EQ(value, 7u);
    DWORD max = 9;
    EXPECT_EQ(GetCPUIDMaxLeaf(&max), 0);
    EXPECT_EQ(max, 0u);
    DWORD a = 1, b = 2, c = 3, d = 4;
    EXPECT_EQ(ExecuteCPUID(0, &a, &b, &c, &d), 0);
    // The sum is still 1 + 2 + 3 + 4 = 10 when the refused call leaves the four registers alone.
    EXPECT_EQ(a + b + c + d, 10u);
    char head[18];
    memset(head, 'x', sizeof head);
    EXPECT_EQ(GetBrandStringHead(head), 0);
    EXPECT_EQ(head[0], '\0');
  }
}

TEST(Cpuid, SignatureDecodesTheFourBitFields) {
  struct Case {
    // ext holds bits already in their place in the signature: 0x00A00000 is 10 in bits 20 to 27,
    // and 0x00090000 is 9 in bits 16 to 19. Neither may change the family or model that comes
    // back.
    DWORD type, family, model, stepping, ext;
    WORD wantFamily;
  } cases[] = {
      {0, 6, 8, 3, 0, 6},
      {1, 5, 3, 2, 0, 5},
      {2, 6, 5, 2, 0, 6},
      {0, 15, 2, 9, 0x00100000, 15},  // extended family 1: still 15
      {0, 15, 1, 1, 0x00A00000, 15},  // this machine's kind: extended family 10
      {0, 6, 14, 5, 0x00090000, 6},   // extended model not looked at
      {0, 0, 4, 1, 0, 3},             // family field 0: the family code 3
  };
  for (const Case& c : cases) {
    RecordedCpuid cpu;
    SetVendor(cpu, "AuthenticAMD", 1);
    SetSignature(cpu, c.type, c.family, c.model, c.stepping, 0x55, 0x178BFBFF, c.ext);
    ScopedCpuidSource use(&cpu);
    const Signature s = ReadSignature();
    EXPECT_EQ(s.answer, 1);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.family, c.wantFamily);
    EXPECT_EQ(s.model, c.model);
    EXPECT_EQ(s.stepping, c.stepping);
    EXPECT_EQ(s.features, 0x178BFBFFu);
    // The explicit length keeps the zeros in the comparison: 12 characters and 5 zero bytes make
    // 17.
    EXPECT_EQ(std::string(s.vendor, 17), std::string("AuthenticAMD\0\0\0\0\0", 17));
  }
}

TEST(Cpuid, VendorIdentificationKeepsItsTrailingBlank) {
  RecordedCpuid cpu;
  SetVendor(cpu, "UMC UMC UMC ", 1);
  SetSignature(cpu, 0, 4, 1, 0);
  ScopedCpuidSource use(&cpu);
  const Signature s = ReadSignature();
  // Thirteen bytes take in the blank at index 11 and the zero at index 12, so a trimmed blank
  // would fail. The name rules compare the identification exactly and need that blank.
  EXPECT_EQ(std::string(s.vendor, 13), std::string("UMC UMC UMC \0", 13));
}

TEST(Cpuid, LeafOperations) {
  RecordedCpuid cpu;
  // A highest leaf of 0x16 covers both 7 and 9, so leaf 9 below is a gap in the recording and not
  // a leaf past the end.
  SetVendor(cpu, "GenuineIntel", 0x16);
  cpu.SetLeaf(7, 0x11, 0x22, 0x33, 0x44);
  ScopedCpuidSource use(&cpu);
  DWORD max = 0;
  EXPECT_EQ(GetCPUIDMaxLeaf(&max), 1);
  EXPECT_EQ(max, 0x16u);
  // The variable goes in as the leaf number and comes back as that leaf's EAX: 7 in, 0x11 out.
  DWORD value = 7;
  EXPECT_EQ(GetCPUIDLeafEAX(&value), 1);
  EXPECT_EQ(value, 0x11u);
  DWORD a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(ExecuteCPUID(7, &a, &b, &c, &d), 1);
  EXPECT_EQ(a, 0x11u);
  EXPECT_EQ(b, 0x22u);
  EXPECT_EQ(c, 0x33u);
  EXPECT_EQ(d, 0x44u);
  // A leaf the recording does not hold answers zeros.
  EXPECT_EQ(ExecuteCPUID(9, &a, &b, &c, &d), 1);
  EXPECT_EQ(a | b | c | d, 0u);
}

TEST(Cpuid, LeavesAreReadOnlyWhereTheProcessorReportsThem) {
  struct Case {
    DWORD maxStandard;
    // The head needs 0x80000002, the whole brand string 0x80000004. A plain greater-or-equal test
    // would not do: 0xFFFFFFFF and 0x80010004 are above both limits and still must count as no
    // extended leaves.
    DWORD extendedEax;  // what 0x80000000 answers
    bool hasLeaf2, hasBrandHead, hasBrand;
  } cases[] = {
      {2, 0x80000004, true, true, true},
      {1, 0x80000008, false, true, true},
      {3, 0x80000002, true, true, false},
      {3, 0x80000001, true, false, false},
      // A processor without extended leaves answers another leaf's data.
      {2, 0x00000303, true, false, false},
      {2, 0xFFFFFFFF, true, false, false},
      {2, 0x80010004, true, false, false},
  };
  for (const Case& c : cases) {
    RecordedCpuid cpu;
    SetVendor(cpu, "GenuineIntel", c.maxStandard);
    SetSignature(cpu, 0, 6, 9, 5);
    SetBrand(cpu, "Intel(R) Pentium(R) M processor 1.60GHz", c.extendedEax);
    ScopedCpuidSource use(&cpu);
    EXPECT_EQ(CPUIDHasLeaf(2) != 0, c.hasLeaf2) << c.maxStandard;
    EXPECT_EQ(CPUIDHasLeaf(0x80000004u) != 0, c.hasBrand) << std::hex << c.extendedEax;
    char head[17];
    EXPECT_EQ(GetBrandStringHead(head) != 0, c.hasBrandHead);
    EXPECT_EQ(std::string(head), c.hasBrandHead ? "Intel(R) Pentium" : "");
  }
}

TEST(Cpuid, BrandStringHeadIsSixteenBytesAndAZero) {
  RecordedCpuid cpu;
  SetVendor(cpu, "AuthenticAMD", 1);
  SetBrand(cpu, "AMD EPYC 7B13 64-Core Processor", 0x80000008);
  ScopedCpuidSource use(&cpu);
  char head[18];
  // The eighteenth byte is a guard: 16 characters and a zero end at head[16], so head[17] must
  // still be x.
  memset(head, 'x', sizeof head);
  EXPECT_EQ(GetBrandStringHead(head), 1);
  EXPECT_EQ(std::string(head, 17), std::string("AMD EPYC 7B13 64\0", 17));
  EXPECT_EQ(head[17], 'x');
}

TEST(Cpuid, ExtendedIdentificationInLeafZeroOrder) {
  RecordedCpuid cpu;
  SetVendor(cpu, "GenuineTMx86", 1);
  // EBX "Tran", EDX "smet", ECX "aCPU", as a real processor answers it.
  cpu.SetLeaf(0x80000000u, 0x80000006, RegisterOf("Tran"), RegisterOf("aCPU"),
              RegisterOf("smet"));
  ScopedCpuidSource use(&cpu);
  char id[13];
  // SetLeaf takes EAX, EBX, ECX, EDX, while the text is joined as EBX, EDX, ECX, which is why the
  // pieces above are not in reading order.
  GetExtendedVendorId(id);
  EXPECT_STREQ(id, "TransmetaCPU");

  // A highest extended leaf of 2 is outside the extended range, so the same registers no longer
  // count as an identification. The buffer must be emptied, not left with the text of the call
  // before.
  cpu.SetLeaf(0x80000000u, 0x00000002, RegisterOf("Tran"), RegisterOf("aCPU"),
              RegisterOf("smet"));
  GetExtendedVendorId(id);
  EXPECT_STREQ(id, "");
}

TEST(RecordedCpuid, ReadsTheDumpFormat) {
  RecordedCpuid cpu;
  std::string error;
  // The text mixes the accepted forms: comments, a blank line, CRLF, leading blanks, a tab,
  // one-digit fields and a last line without a newline. Leaves 0, 1, 0x80000000, 2 and 0x80000002
  // make the five counted; the second line for leaf 2 adds none.
  ASSERT_TRUE(cpu.Parse("# comment\n"
                        "\n"
                        "00000000 00000002 756e6547 6c65746e 49656e69\r\n"
                        "  00000001\t00000683 00000002 00000000 0383fbff\n"
                        "80000000 80000004 0 0 0\n"
                        "00000002 03020101 00000000 00000000 0c040843\n"
                        "00000002 ffffffff ffffffff ffffffff ffffffff\n"
                        "   # indented comment\n"
                        "80000002 20202020 20202020 20202020 20202020",
                        &error))
      << error;
  EXPECT_EQ(cpu.LeafCount(), 5u);
  DWORD r[4];
  cpu.Execute(1, r);
  EXPECT_EQ(r[0], 0x683u);
  EXPECT_EQ(r[3], 0x383fbffu);
  cpu.Execute(2, r);  // the first line of a leaf counts
  EXPECT_EQ(r[3], 0x0c040843u);
  cpu.Execute(0x80000002u, r);
  EXPECT_EQ(r[2], 0x20202020u);
  cpu.Execute(0x80000003u, r);
  EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0u);
}

TEST(RecordedCpuid, RefusesMalformedLinesNamingTheLine) {
  // Line numbers start at 1 and count comment lines too. A 0x prefix and a minus sign, both of
  // which strtoul would accept, are refused.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"0 1 2 3\n", "line 1: fewer than five fields"},
      {"# x\n0 1 2 3 4 5\n", "line 2: more than five fields"},
      {"0 1 2 3 4\n0 1 2 3 g\n", "line 2: a field that is not hexadecimal"},
      {"0 1 2 3 123456789\n", "line 1: a field of more than 8 hexadecimal digits"},
      {"0x0 1 2 3 4\n", "line 1: a field that is not hexadecimal"},
      {"0 1 2 3 -4\n", "line 1: a field that is not hexadecimal"},
  };
  for (const auto& c : cases) {
    RecordedCpuid cpu;
    // One leaf set beforehand shows that a parse takes effect whole or not at all: in the third
    // case the first line is good and the second is not, and the count is still 1.
    cpu.SetLeaf(5, 1, 1, 1, 1);
    std::string error;
    EXPECT_FALSE(cpu.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(cpu.LeafCount(), 1u) << "a refused dump leaves the leaves as they were";
  }
}

// A recorded dump of the fixture folder (the tool reads such files through its bounded
// input reader and names the file in its messages: tests/tool/cases_cpu.py).
TEST(RecordedCpuid, ParsesARecordedFile) {
  RecordedCpuid cpu;
  std::string error;
  const std::string fixture =
      JoinPath(JoinPath(JoinPath(TAVILON_TEST_SOURCE_DIR, "tests"), "data"), "cpuid");
  EXPECT_TRUE(cpu.Parse(ReadFileBytes(JoinPath(fixture, "intel-pentium-iii-katmai.txt")), &error))
      << error;
  EXPECT_GE(cpu.LeafCount(), 3u);
}

// The live instruction: this build's processor has CPUID (x86), and its leaves agree
// with each other.
TEST(Cpuid, LiveProcessor) {
  // A null source selects the live instruction. The checks below are bounds and cross-checks,
  // since the answers depend on the machine running the test.
  ScopedCpuidSource use(nullptr);
  WORD type = 0, family = 0, model = 0, stepping = 0;
  char vendor[17];
  DWORD features = 0;
  ASSERT_EQ(LiveCpuid().FamilyCode(), 3u);
  ASSERT_EQ(GetProcessorSignature(&type, &family, &model, &stepping, vendor, &features), 1);
  DWORD max = 0;
  EXPECT_EQ(GetCPUIDMaxLeaf(&max), 1);
  EXPECT_GE(max, 1u);
  EXPECT_EQ(strlen(vendor), 12u);
  EXPECT_GE(family, 4);
  EXPECT_NE(features & kFeatureTimeStampCounter, 0u);
  DWORD a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(ExecuteCPUID(1, &a, &b, &c, &d), 1);
  EXPECT_EQ(d, features);
  // The model is bits 4 to 7 of leaf 1 EAX without the extended model: an EAX of 0x683 gives 8.
  EXPECT_EQ((a >> 4) & 0xF, model);
}

}  // namespace
