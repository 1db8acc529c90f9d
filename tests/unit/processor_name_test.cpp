// Processor naming over recorded sources: every vendor rule, the cache texts, the brand
// index and brand string, and the override key (seeded the same way on both builds).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "processor/cpuid.h"
#include "processor/processor_name.h"
#include "processor/recorded_cpuid.h"
#include "tests/support/cpuid_fixture.h"
#include "tests/support/registry_seed.h"
#include "tests/support/test_files.h"

namespace {

// Builds made-up processors as recorded CPUID leaves and checks the vendor, name and remark that
// GetProcessorName gives for them. In the table tests a Processor stands beside the wanted Names;
// Check turns the row into a recording with Make, reads the texts through NamesOf and compares
// them one by one. The tables also pin an order: a brand index is applied after the vendor rule
// and the brand string, so it can replace the name from either. The override tests seed registry
// values first and then name one processor kept in a fixture.
struct Names {
  std::string vendor, name, remark;
};

Names NamesOf(CpuidSource& cpu) {
  ScopedCpuidSource use(&cpu);
  char v[512], n[512], r[512];
  // The x filling makes a text that was left unwritten, or written without its zero byte, differ
  // from the empty text that many rows expect.
  memset(v, 'x', sizeof v);
  memset(n, 'x', sizeof n);
  memset(r, 'x', sizeof r);
  // The answer must be 1 even where nothing is recognised or the processor has no CPUID; the texts
  // alone tell those cases apart.
  EXPECT_EQ(GetProcessorName(v, n, r), 1);
  return {v, n, r};
}

// Kept apart from 0, which is a descriptor a table row can ask for: a row with 0x00 has a leaf 2
// that holds 0, a row with kNone has no leaf 2.
const DWORD kNone = 0xFFFFFFFF;

// A made-up processor: vendor, signature, descriptor (kNone: highest standard leaf 1, no
// leaf 2), brand index, brand string ("": no extended leaves).
struct Processor {
  const char* vendor;
  DWORD type, family, model, stepping;
  // The fields from here on have defaults, so a row can stop early: vendor, 0, 6, 8, 6, 0x82 gives
  // family 6, model 8, stepping 6 and descriptor 0x82, with brand index 0 and no brand string.
  // Rows fill the fields by position, so a new field belongs at the end.
  DWORD descriptor = kNone;
  DWORD brandIndex = 0;
  const char* brand = "";
  // Has an effect only together with a brand string, because Make hands it to SetBrand. The
  // default is the lowest value at which the whole brand string is read.
  DWORD maxExtended = 0x80000004;
};

RecordedCpuid Make(const Processor& p) {
  RecordedCpuid cpu;
  // With a highest leaf of 1 the naming must work with descriptor 0, which gives no cache text.
  SetVendor(cpu, p.vendor, p.descriptor == kNone ? 1 : 2);
  SetSignature(cpu, p.type, p.family, p.model, p.stepping, p.brandIndex, 0x10);
  if (p.descriptor != kNone) SetDescriptor(cpu, p.descriptor);
  // For an empty brand string the extended leaves are left unset, so the naming falls back to a
  // fixed text or to the generic name.
  if (*p.brand) SetBrand(cpu, p.brand, p.maxExtended);
  return cpu;
}

struct Case {
  Processor p;
  Names want;
};

void Check(const Case* cases, size_t count) {
  // The checks are expectations, not assertions, so one wrong row does not hide the rows after it;
  // the message gives the row's index counted from 0.
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    RecordedCpuid cpu = Make(c.p);
    const Names got = NamesOf(cpu);
    EXPECT_EQ(got.vendor, c.want.vendor) << "case " << i;
    EXPECT_EQ(got.name, c.want.name) << "case " << i;
    EXPECT_EQ(got.remark, c.want.remark) << "case " << i;
  }
}

TEST(L2CacheText, Table) {
  const struct {
    // The known codes are two runs, 0x40 to 0x45 and 0x80 to 0x85; 0x3F, 0x46 and 0x86 lie just
    // outside them. 0x142 must give no text although its low byte is 0x42, so the value is not cut
    // down to a byte.
    int d;
    // The leading blank separates the cache text from a remark before it. It stays when there is
    // no such remark, which is why many wanted remarks below begin with a blank.
    const char* text;
  } cases[] = {{0x40, " No L2 Cache"},   {0x80, " No L2 Cache"},   {0x41, " 128KB L2 Cache"},
               {0x81, " 128KB L2 Cache"}, {0x42, " 256KB L2 Cache"}, {0x82, " 256KB L2 Cache"},
               {0x43, " 512KB L2 Cache"}, {0x83, " 512KB L2 Cache"}, {0x44, " 1MB L2 Cache"},
               {0x84, " 1MB L2 Cache"},   {0x45, " 2MB L2 Cache"},   {0x85, " 2MB L2 Cache"},
               {0x46, ""},                {0x3F, ""},                {0x86, ""},
               {0, ""},                   {0x142, ""},               {-1, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetL2CacheText(c.d), c.text) << c.d;
}

TEST(ProcessorName, WithoutCpuid) {
  for (DWORD code : {1u, 2u}) {
    RecordedCpuid cpu;
    cpu.SetFamilyCode(code);
    // A value that would match if the key were consulted.
    RegistrySeed seed;
    // The bare vendor identification is the value name that replaces the vendor text of a
    // processor with CPUID. Here the vendor must stay as the family code gives it.
    seed.Text(kProcessorOverrideKey, "GenuineIntel", "overridden");
    std::string error;
    ASSERT_TRUE(seed.Apply(&error)) << error;
    const Names got = NamesOf(cpu);
    EXPECT_EQ(got.vendor, "Intel(R)");
    EXPECT_EQ(got.name, code == 1 ? "i80386" : "i80486");
    EXPECT_EQ(got.remark, "(or Compatible)");
  }
  // An architecture without CPUID: family 0.
  RecordedCpuid none;
  none.SetFamilyCode(0);
  // With CPUID an unrecognised processor gets a generic name built from its identification; here
  // there is no identification to build one from, so name and remark stay empty.
  const Names got = NamesOf(none);
  EXPECT_EQ(got.vendor, "Unknown");
  EXPECT_EQ(got.name, "");
  EXPECT_EQ(got.remark, "");
}

TEST(ProcessorName, GenericAndUnknown) {
  // The generic name is the identification followed by family, model and stepping in decimal, so
  // stepping 11 reads Step 11. A trailing blank in the identification is kept, which gives two
  // blanks before Family in the second row. That row also has a readable brand string, which an
  // unrecognised vendor does not get to use. The last two rows differ in the twelfth character
  // alone: the blank matches a vendor rule, the full stop does not.
  const Case cases[] = {
      // family field 0: family code 3, vendor text "Unknown", generic name
      {{"GenuineIntel", 0, 0, 2, 1}, {"Unknown", "GenuineIntel Family 3 Model 2 Step 1", ""}},
      // an unrecognised vendor keeps its identification and the generic name
      {{"Virtual CPU ", 0, 6, 2, 3, kNone, 0, "Virtual brand"},
       {"Virtual CPU ", "Virtual CPU  Family 6 Model 2 Step 3", ""}},
      {{"GenuineIotel", 0, 6, 15, 11}, {"GenuineIotel", "GenuineIotel Family 6 Model 15 Step 11", ""}},
      // exact and case-sensitive
      {{"genuineintel", 0, 6, 8, 3}, {"genuineintel", "genuineintel Family 6 Model 8 Step 3", ""}},
      {{"UMC UMC UMC.", 0, 4, 1, 0}, {"UMC UMC UMC.", "UMC UMC UMC. Family 4 Model 1 Step 0", ""}},
      {{"UMC UMC UMC ", 0, 4, 1, 0}, {"UMC", "U486/U5", ""}},
  };
  // The row count is worked out here because Check receives a pointer, from which the size of the
  // array can no longer be told.
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(ProcessorName, IntelFamily4) {
  // Indexed by model, name first and remark second. The null pair at index 6 marks a model without
  // a rule, which gets the generic name like the models past the table.
  const char* const names[][2] = {{"486(TM)DX", "25/33"}, {"486(TM)", "50"}, {"486SX", ""},
                                  {"DX2(TM)", ""},       {"486 SL", ""},    {"SX2(TM)", ""},
                                  {nullptr, nullptr},    {"DX2(TM)", "Writeback Enhanced"},
                                  {"DX4(TM) or DX4(TM) OverDrive(R)", ""}};
  // Sixteen passes cover the whole four-bit model field.
  for (DWORD model = 0; model < 16; ++model) {
    RecordedCpuid cpu = Make({"GenuineIntel", 0, 4, model, 3});
    const Names got = NamesOf(cpu);
    EXPECT_EQ(got.vendor, "Intel(R)");
    // The bound has to be tested first: the table ends at model 8, and models 9 to 15 would read
    // past it.
    if (model < 9 && names[model][0]) {
      EXPECT_EQ(got.name, names[model][0]) << model;
      EXPECT_EQ(got.remark, names[model][1]) << model;
    } else {
      EXPECT_EQ(got.name, "GenuineIntel Family 4 Model " + std::to_string(model) + " Step 3");
      EXPECT_EQ(got.remark, "");
    }
  }
}

TEST(ProcessorName, IntelFamily5) {
  // Models 4 and 8 get this name for types 0 and 2. For model 4, steppings 3 and 4 are added to
  // the remark, while stepping 1 leaves it at Model 4; type 1 with model 4 falls back to the plain
  // name.
  const char* mmx = "Pentium(R) Processor with MMX(TM)";
  // Type, model and stepping decide together. Model 1 has the remark 60/66 for type 0 and none for
  // type 2, while model 2 keeps its step remark for type 2 and takes a different name for type 1.
  // The step is written as a hexadecimal digit, so 11 and 12 appear as B and C. A stepping without
  // a remark of its own, such as 3 for model 2, leaves the remark empty.
  const Case cases[] = {
      {{"GenuineIntel", 0, 5, 1, 7}, {"Intel(R)", "Pentium(R)/Pentium(R) OverDrive(R)", "60/66"}},
      {{"GenuineIntel", 2, 5, 1, 7}, {"Intel(R)", "Pentium(R)", ""}},
      {{"GenuineIntel", 0, 5, 2, 1}, {"Intel(R)", "Pentium(R)", "(Step 1)"}},
      {{"GenuineIntel", 2, 5, 2, 2}, {"Intel(R)", "Pentium(R)", "(Step 2)"}},
      {{"GenuineIntel", 0, 5, 2, 4}, {"Intel(R)", "Pentium(R)", "(Step 4)"}},
      {{"GenuineIntel", 0, 5, 2, 5}, {"Intel(R)", "Pentium(R)", "(Step 5)"}},
      {{"GenuineIntel", 0, 5, 2, 6}, {"Intel(R)", "Pentium(R)", "(Step 6)"}},
      {{"GenuineIntel", 0, 5, 2, 11}, {"Intel(R)", "Pentium(R)", "(Step B)"}},
      {{"GenuineIntel", 0, 5, 2, 12}, {"Intel(R)", "Pentium(R)", "(Step C)"}},
      {{"GenuineIntel", 0, 5, 2, 3}, {"Intel(R)", "Pentium(R)", ""}},
      {{"GenuineIntel", 0, 5, 7, 0}, {"Intel(R)", "Pentium(R)", "(Step 0)"}},
      {{"GenuineIntel", 0, 5, 7, 1}, {"Intel(R)", "Pentium(R)", ""}},
      {{"GenuineIntel", 1, 5, 2, 1},
       {"Intel(R)", "Pentium(R) OverDrive(R) Processor for Pentium", ""}},
      {{"GenuineIntel", 1, 5, 3, 1},
       {"Intel(R)", "Pentium(R) OverDrive(R) Processor for Intel(R) 486(TM) Based System", ""}},
      {{"GenuineIntel", 0, 5, 4, 4}, {"Intel(R)", mmx, "Model 4 (Step 4)"}},
      {{"GenuineIntel", 0, 5, 4, 3}, {"Intel(R)", mmx, "Model 4 (Step 3)"}},
      {{"GenuineIntel", 2, 5, 4, 1}, {"Intel(R)", mmx, "Model 4"}},
      {{"GenuineIntel", 0, 5, 8, 1}, {"Intel(R)", mmx, "Model 8"}},
      {{"GenuineIntel", 1, 5, 4, 4}, {"Intel(R)", "Pentium(R)", ""}},
      {{"GenuineIntel", 0, 5, 9, 0}, {"Intel(R)", "Pentium(R)", ""}},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(ProcessorName, IntelFamily6) {
  // Signature and descriptor cannot decide between the two names in this text. A brand index can:
  // in the last rows, for model 8 and descriptor 0x82, indexes 1, 2, 3 and 8 each put a single
  // name in its place, while index 4 changes nothing. The cache text in the remark stays in each
  // case.
  const char* p3 = "Pentium(R) III or Pentium(R) III Xeon(TM)";
  // The descriptor does two jobs here. It picks the cache text, which is appended to the remark:
  // stepping 1 of model 1 with 0x42 gives "150 (Step 1/2)" and then " 256KB L2 Cache". From model
  // 5 on it also picks the name. Codes with the same cache text are not interchangeable for that:
  // 0x42 and 0x82 both read 256KB, yet model 8 gets one name for the first and the two-name text
  // for the second.
  const Case cases[] = {
      {{"GenuineIntel", 0, 6, 1, 1, 0x42}, {"Intel(R)", "Pentium(R) Pro", "150 (Step 1/2) 256KB L2 Cache"}},
      {{"GenuineIntel", 2, 6, 1, 2}, {"Intel(R)", "Pentium(R) Pro", "150 (Step 1/2)"}},
      {{"GenuineIntel", 0, 6, 1, 6, 0x41}, {"Intel(R)", "Pentium(R) Pro", "180/200 (Step 6 ) 128KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 1, 7}, {"Intel(R)", "Pentium(R) Pro", "166/180/200 (Step 7/9)"}},
      {{"GenuineIntel", 0, 6, 1, 9, 0x43},
       {"Intel(R)", "Pentium(R) Pro", "166/180/200 (Step 7/9) 512KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 1, 3, 0x44}, {"Intel(R)", "Pentium(R) Pro", " 1MB L2 Cache"}},
      {{"GenuineIntel", 1, 6, 1, 1, 0x42}, {"Intel(R)", "Pentium(R) Pro", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 0, 1}, {"Intel(R)", "Pentium(R) Pro", ""}},
      {{"GenuineIntel", 0, 6, 2, 1, 0x82}, {"Intel(R)", "Pentium(R) Pro", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 4, 1}, {"Intel(R)", "Pentium(R) Pro", ""}},
      {{"GenuineIntel", 0, 6, 3, 3, 0x42}, {"Intel(R)", "Pentium(R) II", " 256KB L2 Cache"}},
      // models 5 and 6 by D
      {{"GenuineIntel", 0, 6, 5, 0, 0x40}, {"Intel(R)", "Celeron(TM)", " No L2 Cache"}},
      {{"GenuineIntel", 0, 6, 6, 0, 0x41}, {"Intel(R)", "Celeron(TM)", " 128KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 5, 2, 0x42}, {"Intel(R)", "Pentium(R) II", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 5, 2, 0x43},
       {"Intel(R)", "Pentium(R) II or Pentium(R) II Xeon(TM)", " 512KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 5, 2, 0x44}, {"Intel(R)", "Pentium(R) II Xeon(TM)", " 1MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 5, 2, 0x45}, {"Intel(R)", "Pentium(R) II Xeon(TM)", " 2MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 6, 5, 0x81}, {"Intel(R)", "Pentium(R) II Based CPU", " 128KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 6, 5, 0x85}, {"Intel(R)", "Pentium(R) II Based CPU", " 2MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 6, 5, 0x0C}, {"Intel(R)", "Pentium(R) II Based CPU", ""}},
      // no leaf 2: D is 0
      {{"GenuineIntel", 0, 6, 5, 1}, {"Intel(R)", "Pentium(R) II Based CPU", ""}},
      // model 7
      {{"GenuineIntel", 0, 6, 7, 2, 0x40},
       {"Intel(R)", "Pentium(R) III Based Celeron(TM)", " No L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x41},
       {"Intel(R)", "Pentium(R) III Based Celeron(TM)", " 128KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x42}, {"Intel(R)", "Pentium(R) III", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x43}, {"Intel(R)", p3, " 512KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x44}, {"Intel(R)", "Pentium(R) III Xeon(TM)", " 1MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x45}, {"Intel(R)", "Pentium(R) III Xeon(TM)", " 2MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x82},
       {"Intel(R)", "Pentium(R) III or Pentium(R) III Based CPU", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 7, 2, 0x00},
       {"Intel(R)", "Pentium(R) III or Pentium(R) III Based CPU", ""}},
      // model 8
      {{"GenuineIntel", 0, 6, 8, 6, 0x40},
       {"Intel(R)", "Pentium(R) III Based Celeron(TM)", " No L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x42}, {"Intel(R)", "Pentium(R) III", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x43}, {"Intel(R)", p3, " 512KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x45}, {"Intel(R)", "Pentium(R) III Xeon(TM)", " 2MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x81}, {"Intel(R)", "Celeron(TM)", " 128KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x82}, {"Intel(R)", p3, " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x83}, {"Intel(R)", p3, " 512KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x84}, {"Intel(R)", "Pentium(R) III Xeon(TM)", " 1MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x85}, {"Intel(R)", "Pentium(R) III Xeon(TM)", " 2MB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x2C},
       {"Intel(R)", "Celeron(TM), Pentium(R) III or Pentium(R) III Xeon(TM)", ""}},
      // brand index after the rule
      {{"GenuineIntel", 0, 6, 8, 6, 0x82, 2}, {"Intel(R)", "Pentium(R) III", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x82, 1}, {"Intel(R)", "Celeron(TM)", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x82, 3}, {"Intel(R)", "Pentium(R) III Xeon(TM)", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x82, 8}, {"Intel(R)", "Pentium(R) 4", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 6, 8, 6, 0x82, 4}, {"Intel(R)", p3, " 256KB L2 Cache"}},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// Model 9 and on: by the brand string where the processor has one.
TEST(ProcessorName, IntelFamily6LaterModelsByBrandString) {
  // Stands in when the whole brand string cannot be read. A highest extended leaf of 0x80000003 is
  // one leaf short and gives this text, the same as having no extended leaves.
  const char* fixed = "Pentium(R) III or Pentium(R) III Based CPU";
  // The brand string replaces only the name; the cache text still comes from the descriptor.
  // Leading blanks are kept. A known brand index is applied afterwards and wins, as index 3 shows,
  // while 0x16 changes nothing. The 48 characters of the last row fill the three 16-byte leaves
  // completely, so no zero byte in the registers ends the text and the reader has to add its own.
  const Case cases[] = {
      {{"GenuineIntel", 0, 6, 9, 5, 0x7D, 0x16, "Intel(R) Pentium(R) M processor 1600MHz"},
       {"Intel(R)", "Intel(R) Pentium(R) M processor 1600MHz", ""}},
      {{"GenuineIntel", 0, 6, 15, 6, 0x49, 0, "       Intel(R) Core(TM)2 CPU 6600 @ 2.40GHz"},
       {"Intel(R)", "       Intel(R) Core(TM)2 CPU 6600 @ 2.40GHz", ""}},
      {{"GenuineIntel", 0, 6, 11, 1, 0x82, 0, "Intel(R) Pentium(R) III CPU 1133MHz"},
       {"Intel(R)", "Intel(R) Pentium(R) III CPU 1133MHz", " 256KB L2 Cache"}},
      // brand index still applies after it
      {{"GenuineIntel", 0, 6, 11, 1, 0x82, 3, "Intel(R) Pentium(R) III CPU family 1400MHz"},
       {"Intel(R)", "Pentium(R) III Xeon(TM)", " 256KB L2 Cache"}},
      // highest extended leaf below 0x80000004: the fixed text
      {{"GenuineIntel", 0, 6, 10, 1, 0x43, 0, "partial brand", 0x80000003},
       {"Intel(R)", fixed, " 512KB L2 Cache"}},
      // no extended leaves at all
      {{"GenuineIntel", 0, 6, 10, 1, 0x43}, {"Intel(R)", fixed, " 512KB L2 Cache"}},
      // a 48-character brand string is taken whole
      {{"GenuineIntel", 0, 6, 12, 2, kNone, 0, "123456789012345678901234567890123456789012345678"},
       {"Intel(R)", "123456789012345678901234567890123456789012345678", ""}},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// A model of 0x10 or more is a later processor whatever its low four bits: the extended
// model field takes it to the brand string, not to the Pentium II or III tables.
TEST(ProcessorName, IntelFamily6ExtendedModels) {
  const struct {
    // ext carries the extended model in bits 16 to 19: 0x10000 with model 7 makes the full model
    // 0x17. Looking at the low four bits alone would send it to the rule for model 7 and, with
    // descriptor 0x43, to the name in the last row.
    DWORD ext, model, d;
    // The last row has a readable brand string too, but with extended model 0 the rule for model 7
    // applies and does not look at it.
    const char* brand;
    const char* name;
    const char* remark;
  } cases[] = {
      {0x10000, 7, 0x43, "Intel(R) Core(TM)2 Quad CPU    Q9550  @ 2.83GHz",
       "Intel(R) Core(TM)2 Quad CPU    Q9550  @ 2.83GHz", " 512KB L2 Cache"},
      {0x20000, 5, 0x42, "Intel(R) Core(TM) i3 CPU       530  @ 2.93GHz",
       "Intel(R) Core(TM) i3 CPU       530  @ 2.93GHz", " 256KB L2 Cache"},
      {0x30000, 6, 0x00, "Intel(R) Atom(TM) CPU N2600   @ 1.60GHz",
       "Intel(R) Atom(TM) CPU N2600   @ 1.60GHz", ""},
      {0x10000, 1, 0x00, "Intel(R) Core(TM) i7 CPU", "Intel(R) Core(TM) i7 CPU", ""},
      {0x90000, 8, 0x00, "Intel(R) Core(TM) i5-8250U", "Intel(R) Core(TM) i5-8250U", ""},
      // no brand string: the fixed text of later models
      {0x10000, 7, 0x43, "", "Pentium(R) III or Pentium(R) III Based CPU", " 512KB L2 Cache"},
      // extended model 0: the tables as before
      {0x00000, 7, 0x43, "Intel(R) Pentium(R) III", "Pentium(R) III or Pentium(R) III Xeon(TM)",
       " 512KB L2 Cache"},
  };
  for (const auto& c : cases) {
    // Filled by hand and not through Make, because a Processor row has no place for the extended
    // bits.
    RecordedCpuid cpu;
    SetVendor(cpu, "GenuineIntel", 2);
    SetSignature(cpu, 0, 6, c.model, 2, 0, 0x10, c.ext);
    SetDescriptor(cpu, c.d);
    if (*c.brand) SetBrand(cpu, c.brand, 0x80000008);
    const Names got = NamesOf(cpu);
    EXPECT_EQ(got.name, c.name) << std::hex << c.ext << " " << c.model;
    EXPECT_EQ(got.remark, c.remark);
  }
}

TEST(ProcessorName, IntelOtherFamilies) {
  // Family 15 keeps its fixed name even where a brand string is readable; brand index 1 does
  // replace it. Family 7 has no rule, so its name is the generic one despite the brand string, yet
  // brand index 8 still applies. In the last row the family field 0 turns into family code 3, and
  // there the same index must have no effect.
  const Case cases[] = {
      {{"GenuineIntel", 0, 15, 2, 9, 0x7B, 0, "Intel(R) Pentium(R) 4 CPU 2.80GHz"},
       {"Intel(R)", "Pentium(R) 4", ""}},
      {{"GenuineIntel", 0, 15, 1, 2, 0x82}, {"Intel(R)", "Pentium(R) 4", " 256KB L2 Cache"}},
      {{"GenuineIntel", 0, 15, 2, 7, 0x83, 1}, {"Intel(R)", "Celeron(TM)", " 512KB L2 Cache"}},
      {{"GenuineIntel", 0, 7, 0, 0, kNone, 0, "Itanium"},
       {"Intel(R)", "GenuineIntel Family 7 Model 0 Step 0", ""}},
      {{"GenuineIntel", 0, 7, 0, 0, kNone, 8}, {"Intel(R)", "Pentium(R) 4", ""}},
      // families below 4: no brand index step
      {{"GenuineIntel", 0, 0, 0, 0, kNone, 8}, {"Unknown", "GenuineIntel Family 3 Model 0 Step 0", ""}},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// The brand string is the last choice for this vendor. A model with a rule keeps its fixed name
// although a brand string is present, as family 5 model 8 shows. A model without a rule takes the
// brand string if the highest extended leaf reaches 0x80000004, and otherwise the generic name:
// family 5 model 10 stops at 0x80000003 and gets the latter.
TEST(ProcessorName, Amd) {
  const char* amd = "Advanced Micro Devices";
  // In family 5, model 13 is split by stepping: 0 and 3 give one name, 4 and 7 another, and 8
  // gives both names in one text. The remarks are compared to the letter, and their spelling is
  // not uniform: models 0 to 3 have a blank before the number, models 6 to 9 do not.
  const Case cases[] = {
      {{"AuthenticAMD", 0, 5, 0, 0}, {amd, "AMD-K5(TM)", "(Model 0)"}},
      {{"AuthenticAMD", 0, 5, 1, 1}, {amd, "AMD-K5(TM)", "(Model 1)"}},
      {{"AuthenticAMD", 0, 5, 2, 4}, {amd, "AMD-K5(TM)", "(Model 2)"}},
      {{"AuthenticAMD", 0, 5, 3, 0}, {amd, "AMD-K5(TM)", "(Model 3)"}},
      {{"AuthenticAMD", 0, 5, 6, 1}, {amd, "AMD-K6(TM)", "(Model6)"}},
      {{"AuthenticAMD", 0, 5, 7, 0}, {amd, "AMD-K6(TM)", "(Model7)"}},
      {{"AuthenticAMD", 0, 5, 8, 12, kNone, 0, "AMD-K6(tm) 3D processor"},
       {amd, "AMD-K6(TM)-2", "(Model8)"}},
      {{"AuthenticAMD", 0, 5, 9, 1}, {amd, "AMD-K6(TM)-III", "(Model9)"}},
      {{"AuthenticAMD", 0, 5, 13, 0}, {amd, "AMD-K6(TM)-III+", ""}},
      {{"AuthenticAMD", 0, 5, 13, 3}, {amd, "AMD-K6(TM)-III+", ""}},
      {{"AuthenticAMD", 0, 5, 13, 4}, {amd, "AMD-K6(TM)-2+", ""}},
      {{"AuthenticAMD", 0, 5, 13, 7}, {amd, "AMD-K6(TM)-2+", ""}},
      {{"AuthenticAMD", 0, 5, 13, 8}, {amd, "AMD-K6(TM)-2+/AMD-K6(TM)-III+", ""}},
      {{"AuthenticAMD", 0, 6, 1, 2}, {amd, "AMD Athlon(TM)", ""}},
      {{"AuthenticAMD", 0, 6, 2, 2}, {amd, "AMD Athlon(TM)", ""}},
      {{"AuthenticAMD", 0, 6, 4, 2, kNone, 0, "AMD Athlon(tm) Processor"}, {amd, "AMD Athlon(TM)", ""}},
      {{"AuthenticAMD", 0, 6, 3, 1}, {amd, "AMD Duron(TM)", ""}},
      {{"AuthenticAMD", 0, 4, 1, 0}, {amd, "Am486(R)DX", ""}},
      {{"AuthenticAMD", 0, 4, 3, 0}, {amd, "Am486(R)DX2", "Write through"}},
      {{"AuthenticAMD", 0, 4, 7, 0}, {amd, "Am486(R)DX2", "Write back"}},
      {{"AuthenticAMD", 0, 4, 8, 0}, {amd, "Am486(R)DX4 or Am5x86(R)", "Write through"}},
      {{"AuthenticAMD", 0, 4, 9, 0}, {amd, "Am(R)486DX4", "Write back"}},
      {{"AuthenticAMD", 0, 4, 14, 0}, {amd, "Am5x86(R)", "Write through"}},
      {{"AuthenticAMD", 0, 4, 15, 0}, {amd, "Am5x86(R)", "Write back"}},
      // any other: the brand string when the highest extended leaf reaches 0x80000004
      {{"AuthenticAMD", 0, 15, 1, 1, kNone, 0, "AMD EPYC 7B13 64-Core Processor", 0x80000008},
       {amd, "AMD EPYC 7B13 64-Core Processor", ""}},
      {{"AuthenticAMD", 0, 6, 8, 1, kNone, 0, "AMD Athlon(tm) XP 2000+"}, {amd, "AMD Athlon(tm) XP 2000+", ""}},
      {{"AuthenticAMD", 0, 5, 10, 0, kNone, 0, "Geode", 0x80000003},
       {amd, "AuthenticAMD Family 5 Model 10 Step 0", ""}},
      {{"AuthenticAMD", 0, 4, 4, 0}, {amd, "AuthenticAMD Family 4 Model 4 Step 0", ""}},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// The use of the brand string differs between vendors. The first identification takes it for
// family 15, but keeps the generic name for an unlisted model of family 4 and the fixed name for
// family 6. RiseRiseRise passes it over, and GenuineTMx86 prefers it to its own fixed name. The
// vendor text is not fixed per identification either: family 5 model 5 of the first one has a
// vendor text of its own.
TEST(ProcessorName, OtherVendors) {
  const Case cases[] = {
      {{"CyrixInstead", 0, 4, 4, 0}, {"Cyrix", "MediaGX", ""}},
      {{"CyrixInstead", 0, 4, 9, 0}, {"Cyrix", "5x86", ""}},
      {{"CyrixInstead", 0, 4, 2, 0, kNone, 0, "Cx486"}, {"Cyrix", "CyrixInstead Family 4 Model 2 Step 0", ""}},
      {{"CyrixInstead", 0, 5, 2, 0}, {"Cyrix", "6x86", ""}},
      {{"CyrixInstead", 0, 5, 4, 0}, {"Cyrix", "GXm", ""}},
      {{"CyrixInstead", 0, 5, 5, 0}, {"VIA", "Cyrix III", ""}},
      {{"CyrixInstead", 0, 5, 3, 0}, {"Cyrix", "CyrixInstead Family 5 Model 3 Step 0", ""}},
      {{"CyrixInstead", 0, 6, 0, 0, kNone, 0, "Cyrix III"}, {"Cyrix", "6x86MX/MII", ""}},
      {{"CyrixInstead", 0, 15, 0, 0, kNone, 0, "Cyrix brand"}, {"Cyrix", "Cyrix brand", ""}},
      {{"NexGenDriven", 0, 5, 0, 4}, {"NextGen", "Nx586", ""}},
      {{"NexGenDriven", 0, 9, 3, 4}, {"NextGen", "Nx586", ""}},
      {{"CentaurHauls", 0, 5, 4, 0}, {"IDT", "WinChip C6", ""}},
      {{"CentaurHauls", 0, 5, 8, 0}, {"IDT", "WinChip 2", ""}},
      {{"CentaurHauls", 0, 5, 9, 0}, {"IDT", "WinChip C3", ""}},
      {{"CentaurHauls", 0, 6, 7, 0, kNone, 0, "VIA Samuel 2"}, {"IDT", "VIA Samuel 2", ""}},
      {{"CentaurHauls", 0, 6, 7, 0}, {"IDT", "CentaurHauls Family 6 Model 7 Step 0", ""}},
      {{"RiseRiseRise", 0, 5, 0, 4}, {"Rise(TM)", "mP6(TM)", ""}},
      {{"RiseRiseRise", 0, 5, 2, 4}, {"Rise(TM)", "mP6(TM)", ""}},
      {{"RiseRiseRise", 0, 5, 8, 0, kNone, 0, "Rise brand"}, {"Rise(TM)", "RiseRiseRise Family 5 Model 8 Step 0", ""}},
      {{"GenuineTMx86", 0, 5, 4, 3, kNone, 0, "Transmeta(tm) Crusoe(tm) Processor TM5800", 0x80000006},
       {"Transmeta", "Transmeta(tm) Crusoe(tm) Processor TM5800", ""}},
      // without the brand-string leaves the name stays
      {{"GenuineTMx86", 0, 5, 4, 3}, {"Transmeta", "Crusoe(TM)", ""}},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST(ProcessorName, TransmetaByExtendedIdentification) {
  // The identification in leaf 0 matches no rule, so the vendor can be recognised only by the
  // identification in leaf 0x80000000.
  RecordedCpuid cpu = Make({"GenuineXXXXX", 0, 5, 4, 3, kNone, 0, "Crusoe brand", 0x80000006});
  // Make has already set this leaf through SetBrand. Setting it again adds the identification
  // registers, and the same highest leaf, 0x80000006, keeps the brand string readable.
  cpu.SetLeaf(0x80000000u, 0x80000006, RegisterOf("Tran"), RegisterOf("aCPU"), RegisterOf("smet"));
  Names got = NamesOf(cpu);
  EXPECT_EQ(got.vendor, "Transmeta");
  EXPECT_EQ(got.name, "Crusoe brand");
  // The register order of the extended leaf matters: EBX, EDX, ECX.
  cpu.SetLeaf(0x80000000u, 0x80000006, RegisterOf("Tran"), RegisterOf("smet"), RegisterOf("aCPU"));
  // With ECX and EDX exchanged the pieces join as TranaCPUsmet, which matches nothing. The brand
  // string is still recorded, but an unrecognised vendor gets the generic name.
  got = NamesOf(cpu);
  EXPECT_EQ(got.vendor, "GenuineXXXXX");
  EXPECT_EQ(got.name, "GenuineXXXXX Family 5 Model 4 Step 3");
}

// Leaves past the highest are answered with the highest leaf's data by a real processor
// (the hand-made Pentium III dump records that): none of it is read as cache or brand data.
TEST(ProcessorName, HandMadeDumps) {
  const std::string dir =
      JoinPath(JoinPath(JoinPath(TAVILON_TEST_SOURCE_DIR, "tests"), "data"), "cpuid");
  const struct {
    const char* file;
    Names want;
    // The first sixteen characters of the brand string, or an empty text where the dump has no
    // brand leaves in its reported range.
    const char* head;
  } cases[] = {
      {"intel-pentium-iii-katmai.txt",
       {"Intel(R)", "Pentium(R) III or Pentium(R) III Xeon(TM)", " 512KB L2 Cache"}, ""},
      {"intel-core-2.txt",
       {"Intel(R)", "Intel(R) Core(TM)2 CPU          6600  @ 2.40GHz", ""}, "Intel(R) Core(TM"},
      {"amd-k6-2.txt", {"Advanced Micro Devices", "AMD-K6(TM)-2", "(Model8)"}, "AMD-K6(tm) 3D pr"},
      {"transmeta-crusoe.txt",
       {"Transmeta", "Transmeta(tm) Crusoe(tm) Processor TM5800", ""}, "Transmeta(tm) Cr"},
  };
  for (const auto& c : cases) {
    RecordedCpuid cpu;
    std::string error;
    ASSERT_TRUE(cpu.Parse(ReadFileBytes(JoinPath(dir, c.file)), &error)) << error;
    const Names got = NamesOf(cpu);
    EXPECT_EQ(got.vendor, c.want.vendor) << c.file;
    EXPECT_EQ(got.name, c.want.name) << c.file;
    EXPECT_EQ(got.remark, c.want.remark) << c.file;
    // NamesOf puts the recording in force only for its own duration, so the head needs it put in
    // force again.
    ScopedCpuidSource use(&cpu);
    char head[17];
    GetBrandStringHead(head);
    EXPECT_EQ(std::string(head), c.head) << c.file;
  }
}

// ---- the override key --------------------------------------------------------------

class ProcessorOverride : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no matching value this processor gives the vendor rule's vendor text, the two-name text
    // and " 256KB L2 Cache". The value names seeded below are built from its identification,
    // family 6, model 8 and descriptor 82.
    cpu_ = Make({"GenuineIntel", 0, 6, 8, 6, 0x82});
  }
  Names Run(RegistrySeed& seed) {
    std::string error;
    // An expectation, because a GoogleTest assertion can only be used in a function that returns
    // void. Seeding comes before naming, since the values must be in the registry when the key is
    // read.
    EXPECT_TRUE(seed.Apply(&error)) << error;
    return NamesOf(cpu_);
  }
  // A member, so that a test can put another processor in its place before calling Run.
  RecordedCpuid cpu_;
};

TEST_F(ProcessorOverride, EachValueReplacesItsText) {
  // The bare identification names the vendor text. The other names go on with family, model and,
  // in the longer form, the descriptor, and end in N for the name or A for the remark. No N value
  // is seeded here, so the name must stay as the rule gave it: the three texts are replaced
  // independently.
  RegistrySeed seed;
  seed.Text(kProcessorOverrideKey, "GenuineIntel", "Vendor X")
      .Text(kProcessorOverrideKey, "GenuineIntel 6 8 82 A", "remark by D");
  Names got = Run(seed);
  EXPECT_EQ(got.vendor, "Vendor X");
  EXPECT_EQ(got.name, "Pentium(R) III or Pentium(R) III Xeon(TM)");
  EXPECT_EQ(got.remark, "remark by D");
}

TEST_F(ProcessorOverride, ThreeFieldNamesWinOverFourFieldNames) {
  // Both forms are present for name and remark, so the result shows which one counts. The form
  // without the descriptor wins, although it is the less specific one.
  RegistrySeed seed;
  seed.Text(kProcessorOverrideKey, "GenuineIntel 6 8 82 N", "by descriptor")
      .Text(kProcessorOverrideKey, "GenuineIntel 6 8 N", "by model")
      .Text(kProcessorOverrideKey, "GenuineIntel 6 8 82 A", "remark by descriptor")
      .Text(kProcessorOverrideKey, "GenuineIntel 6 8 A", "remark by model");
  Names got = Run(seed);
  EXPECT_EQ(got.vendor, "Intel(R)");
  EXPECT_EQ(got.name, "by model");
  EXPECT_EQ(got.remark, "remark by model");
}

TEST_F(ProcessorOverride, NumbersInUpperCaseHexWithoutLeadingZeros) {
  // Family 15, model 12 and descriptor 0x4A are written as F, C and 4A. The name is seeded in the
  // four-field form alone, which shows that this form is used when the shorter one is absent.
  cpu_ = Make({"GenuineIntel", 0, 15, 12, 1, 0x4A});
  RegistrySeed seed;
  seed.Text(kProcessorOverrideKey, "GenuineIntel F C 4A N", "hex name")
      .Text(kProcessorOverrideKey, "GenuineIntel 15 12 A", "decimal remark")
      .Text(kProcessorOverrideKey, "GenuineIntel f c A", "lower-case remark");
  Names got = Run(seed);
  EXPECT_EQ(got.name, "hex name");
  // Value names are case-insensitive in the registry: the lower-case name matches too.
  EXPECT_EQ(got.remark, "lower-case remark");
}

TEST_F(ProcessorOverride, NoLeafTwoMeansDescriptorZero) {
  // A missing descriptor is still written into the four-field value name, as 0, and not left out.
  cpu_ = Make({"AuthenticAMD", 0, 15, 1, 1, kNone, 0, "AMD EPYC", 0x80000008});
  RegistrySeed seed;
  seed.Text(kProcessorOverrideKey, "AuthenticAMD F 1 0 N", "named by D 0");
  EXPECT_EQ(Run(seed).name, "named by D 0");
}

// Each value is cut at the size the query returned: a value stored without its zero byte
// does not pick up the rest of a longer value read before it.
TEST_F(ProcessorOverride, ValuesWithoutZeroByteAreCutAtTheirSize) {
  // The binary values are stored without a zero byte at their end. If the size were ignored and
  // the buffer shared, "short" read over "a long vendor text" would come out as "shortg vendor
  // text". The length 5 in the last value keeps the zero byte inside it, and the remark ends
  // there, as ab.
  RegistrySeed seed;
  seed.Value(kProcessorOverrideKey, "GenuineIntel", REG_SZ, "a long vendor text")
      .Value(kProcessorOverrideKey, "GenuineIntel 6 8 N", REG_BINARY, "short")
      .Value(kProcessorOverrideKey, "GenuineIntel 6 8 A", REG_BINARY, std::string("ab\0cd", 5));
  Names got = Run(seed);
  EXPECT_EQ(got.vendor, "a long vendor text");
  EXPECT_EQ(got.name, "short");
  EXPECT_EQ(got.remark, "ab");
}

TEST_F(ProcessorOverride, LongValues) {
  // 511 characters and their zero byte fill the 512-byte buffer exactly, so this is the longest
  // text that gets through.
  const std::string longest(511, 'n');
  RegistrySeed seed;
  seed.Text(kProcessorOverrideKey, "GenuineIntel 6 8 N", longest)
      // 512 characters and the zero byte do not fit the 512-byte buffer: absent
      .Text(kProcessorOverrideKey, "GenuineIntel 6 8 82 A", std::string(512, 'r'))
      // 512 characters without a zero byte fill it but leave no room for one: absent
      .Value(kProcessorOverrideKey, "GenuineIntel", REG_BINARY, std::string(512, 'v'));
  Names got = Run(seed);
  EXPECT_EQ(got.name, longest);
  // A value that is too long is dropped whole, not shortened: the texts of the rules remain for
  // the remark and the vendor.
  EXPECT_EQ(got.remark, " 256KB L2 Cache");
  EXPECT_EQ(got.vendor, "Intel(R)");
}

TEST_F(ProcessorOverride, TypeIsNotLookedAt) {
  RegistrySeed seed;
  // Stored little-endian, the number is the bytes 41 42 43 00, which read as the text ABC with its
  // zero byte.
  seed.Dword(kProcessorOverrideKey, "GenuineIntel 6 8 N", 0x00434241);
  EXPECT_EQ(Run(seed).name, "ABC");
}

TEST_F(ProcessorOverride, WithoutTheKeyNothingChanges) {
  // Removes the key itself, so that values seeded by other tests cannot reach this one. The names
  // are then read directly, since Run would apply a seed first.
  ASSERT_TRUE(DeleteRegistryTree(kProcessorOverrideKey));
  Names got = NamesOf(cpu_);
  EXPECT_EQ(got.vendor, "Intel(R)");
  EXPECT_EQ(got.name, "Pentium(R) III or Pentium(R) III Xeon(TM)");
  EXPECT_EQ(got.remark, " 256KB L2 Cache");
}

}  // namespace
