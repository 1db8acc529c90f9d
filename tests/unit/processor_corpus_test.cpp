// Processor identification over the recorded CPUID registers of real processors: the
// signature, vendor texts, name, remark, cache text and brand-string head of each dump,
// written as labelled text and compared with tests/corpus/cpuid/NAME.expected.
//
// With TAVILON_WRITE_CPUID_EXPECTED=1 in the environment the suite writes the expected
// files instead of comparing; tests/corpus/cpuid/README.md tells how they were checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "processor/cpuid.h"
#include "processor/processor_name.h"
#include "processor/recorded_cpuid.h"
#include "tests/support/test_files.h"
#include "tests/support/quoted_text.h"

namespace {

// Turns each recorded processor into a block of labelled lines and compares it with a stored text,
// so a change in probing or naming shows up under the name of a dump. Dumps are matched to
// expected files by file stem, parsed into a RecordedCpuid and described through the ordinary
// probing calls. This count pins the corpus size, so adding or removing a dump means changing it
// too.
const size_t kRecordedProcessors = 648;

std::string Describe(CpuidSource& cpu) {
  // Held until return, because the signature, name, brand and cache calls below take no source
  // argument and must all read this recording.
  ScopedCpuidSource use(&cpu);
  WORD type = 0, family = 0, model = 0, stepping = 0;
  char vendorId[17];
  DWORD features = 0;
  const BOOL present = GetProcessorSignature(&type, &family, &model, &stepping, vendorId, &features);
  char vendor[512], name[512], remark[512];
  GetProcessorName(vendor, name, remark);
  char head[17];
  const BOOL hasHead = GetBrandStringHead(head);
  char featureText[16];
  snprintf(featureText, sizeof featureText, "0x%08X", static_cast<unsigned>(features));
  std::string out;
  out += "signature: " + std::to_string(present) + " type " + std::to_string(type) + " family " +
         std::to_string(family) + " model " + std::to_string(model) + " stepping " +
         std::to_string(stepping) + "\n";
  out += "vendor_id: " + Quoted(std::string(vendorId, 12)) + "\n";
  out += "features: " + std::string(featureText) + "\n";
  out += "vendor: " + Quoted(vendor) + "\n";
  out += "name: " + Quoted(name) + "\n";
  out += "remark: " + Quoted(remark) + "\n";
  out += "l2_cache: " + Quoted(GetL2CacheText(static_cast<int>(GetL2CacheDescriptor()))) + "\n";
  out += "brand_string_head: " + std::to_string(hasHead) + " " + Quoted(head) + "\n";
  return out;
}

std::string ExpectedDir() {
  return JoinPath(JoinPath(JoinPath(TAVILON_TEST_SOURCE_DIR, "tests"), "corpus"), "cpuid");
}

std::set<std::string> Stems(const std::string& dir, const std::string& extension) {
  std::set<std::string> stems;
  // With the error_code a directory that cannot be opened gives an empty set instead of an
  // exception, and the caller's count or set comparison then fails.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::filesystem::path p = entry.path();
    if (p.extension() == extension) stems.insert(p.stem().string());
  }
  return stems;
}

TEST(CpuidCorpus, EveryRecordedProcessorAsExpected) {
  const std::string corpus = CorpusDir();
  TAV_NEED_CORPUS(corpus, "the CPUID corpus suite");
  const std::string dumps = JoinPath(corpus, "cpuid");
  const std::set<std::string> names = Stems(dumps, ".txt");
  // Asserted ahead of the write branch, so an incomplete corpus ends the test before an expected
  // file is written.
  ASSERT_EQ(names.size(), kRecordedProcessors) << dumps;
  const bool write = EnvSwitchOn("TAVILON_WRITE_CPUID_EXPECTED");
  if (!write) {
    EXPECT_EQ(Stems(ExpectedDir(), ".expected"), names)
        << "one expected file per recorded processor";
  }
  int compared = 0;
  for (const std::string& name : names) {
    RecordedCpuid cpu;
    std::string error;
    ASSERT_TRUE(cpu.Parse(ReadFileBytes(JoinPath(dumps, name + ".txt")), &error)) << error;
    const std::string actual = Describe(cpu);
    const std::string path = JoinPath(ExpectedDir(), name + ".expected");
    if (write) {
      WriteFileBytes(path, actual);
      continue;
    }
    ASSERT_TRUE(FileExists(path)) << path << " is missing";
    EXPECT_EQ(actual, ReadFileBytes(path)) << name;
    ++compared;
  }
  // Reported as skipped because nothing was compared; compared is still 0 here and the check below
  // would fail.
  if (write) GTEST_SKIP() << "wrote " << names.size() << " files to " << ExpectedDir();
  EXPECT_EQ(compared, static_cast<int>(kRecordedProcessors));
}

}  // namespace
