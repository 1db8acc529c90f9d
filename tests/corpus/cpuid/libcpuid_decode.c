/* Decodes a CPUID dump (the corpus format) with libcpuid and prints what it makes of it:
 *   rc vendor_str family model stepping edx_features brand_head
 * Built and run by check_libcpuid.py. */
#include <libcpuid/libcpuid.h>
#include <stdio.h>
#include <string.h>

/* Each dump named on the command line fills one raw register table, which cpu_identify decodes
   into the values printed on that file's line. A file that cannot be opened gets an error line and
   the loop goes on. The index into this table is the EDX bit number, and -1 marks bits 10 and 20,
   which have no flag here. */
static const int kEdxFlags[32] = {
    CPU_FEATURE_FPU,  CPU_FEATURE_VME,   CPU_FEATURE_DE,   CPU_FEATURE_PSE,
    CPU_FEATURE_TSC,  CPU_FEATURE_MSR,   CPU_FEATURE_PAE,  CPU_FEATURE_MCE,
    CPU_FEATURE_CX8,  CPU_FEATURE_APIC,  -1,               CPU_FEATURE_SEP,
    CPU_FEATURE_MTRR, CPU_FEATURE_PGE,   CPU_FEATURE_MCA,  CPU_FEATURE_CMOV,
    CPU_FEATURE_PAT,  CPU_FEATURE_PSE36, CPU_FEATURE_PN,   CPU_FEATURE_CLFLUSH,
    -1,               CPU_FEATURE_DTS,   CPU_FEATURE_ACPI, CPU_FEATURE_MMX,
    CPU_FEATURE_FXSR, CPU_FEATURE_SSE,   CPU_FEATURE_SSE2, CPU_FEATURE_SS,
    CPU_FEATURE_HT,   CPU_FEATURE_TM,    CPU_FEATURE_IA64, CPU_FEATURE_PBE,
};

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    FILE* f = fopen(argv[a], "r");
    if (!f) {
      printf("%s\terror\n", argv[a]);
      continue;
    }
    struct cpu_raw_data_t raw;
    memset(&raw, 0, sizeof raw);
    unsigned char seenBasic[MAX_CPUID_LEVEL] = {0}, seenExt[MAX_EXT_CPUID_LEVEL] = {0};
    char line[256];
    while (fgets(line, sizeof line, f)) {
      unsigned leaf, r[4];
      if (line[0] == '#') continue;
      if (sscanf(line, "%x %x %x %x %x", &leaf, &r[0], &r[1], &r[2], &r[3]) != 5) continue;
      /* The first line for a leaf wins, so later lines that repeat it are dropped. Extended leaves
         are stored from zero: 80000002 goes to ext_cpuid[2]. */
      if (leaf < MAX_CPUID_LEVEL && !seenBasic[leaf]) {
        seenBasic[leaf] = 1;
        memcpy(raw.basic_cpuid[leaf], r, sizeof r);
      } else if (leaf >= 0x80000000u && leaf - 0x80000000u < MAX_EXT_CPUID_LEVEL &&
                 !seenExt[leaf - 0x80000000u]) {
        seenExt[leaf - 0x80000000u] = 1;
        memcpy(raw.ext_cpuid[leaf - 0x80000000u], r, sizeof r);
      }
    }
    fclose(f);
    struct cpu_id_t id;
    memset(&id, 0, sizeof id);
    const int rc = cpu_identify(&raw, &id);
    unsigned edx = 0;
    for (int bit = 0; bit < 32; ++bit) {
      /* The test is >= 0 because CPU_FEATURE_FPU is itself 0. */
      if (kEdxFlags[bit] >= 0 && id.flags[kEdxFlags[bit]]) edx |= 1u << bit;
    }
    /* The mask tells the reader which bits edx can express: FFEFFBFF, everything but bits 10 and
       20. */
    unsigned mask = 0;
    for (int bit = 0; bit < 32; ++bit) {
      if (kEdxFlags[bit] >= 0) mask |= 1u << bit;
    }
    printf("%s\t%d\t%s\t%d\t%d\t%d\t%08X\t%08X\t%s\n", argv[a], rc, id.vendor_str, id.family,
           id.model, id.stepping, edx, mask, id.brand_str);
  }
  return 0;
}
