// Records the system's code page 932 behaviour as reference tables. Run under Wine:
//   wine cp932_reference.exe upper tests/data/cp932_upper.txt
//   wine cp932_reference.exe sums tests/data/cp932_sums.txt
//   wine cp932_reference.exe bestfit platform/posix/data/cp932_bestfit.txt
// The modes decode and encode write full listings, for comparing the two builds.
#include <cstdio>
#include <string>

#include "tests/support/cp932_survey.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: cp932_reference upper|sums|bestfit|decode|encode OUTPUT\n");
    return 2;
  }
  std::string mode = argv[1];
  std::string text;
  if (mode == "upper") {
    text = "# CharUpperBuffA on code page 932, recorded from the system; inputs that change.\n" +
           Cp932UpperSurvey();
  } else if (mode == "sums") {
    text = "# Conversion checksums of code page 932, recorded from the system.\n" +
           Cp932ConversionSums();
  } else if (mode == "bestfit") {
    text = "# Best-fit codes of characters outside code page 932, recorded from the system.\n" +
           Cp932BestFitSurvey();
  } else if (mode == "decode") {
    text = Cp932DecodeListing();
  } else if (mode == "encode") {
    text = Cp932EncodeListing();
  } else {
    fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
  }
  FILE* f = fopen(argv[2], "wb");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
