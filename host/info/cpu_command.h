// tavilon-info cpu: the processor's signature, names and clock rate, from the live
// processor or from a recorded CPUID dump.
#pragma once
#include <ostream>
#include <string>

struct CpuOptions {
  std::string cpuidFile;     // a recorded dump instead of the live processor ("" : live)
  bool noClock = false;      // do not measure the clock rate
  std::string registryFile;  // registry values for the override key (.reg; not on Windows)
  std::string format = "text";  // "text" or "json"
  bool compact = false;  // JSON on one line
  bool progress = false;     // a note on err while the clock is measured (err is a terminal)
};

// Answers the exit status: 0 done, 1 an input cannot be read.
int RunCpuCommand(const CpuOptions& options, std::ostream& out, std::ostream& err);
