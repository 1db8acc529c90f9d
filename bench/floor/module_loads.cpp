// The module loads of a run of tavilon-info's tree and nothing else: no command-line parser
// (the arguments are ignored), no table, no export called. bench/compare_dmidecode.sh times
// it beside startup_floor, which parses with CLI11 first.
#include "bench/floor/load_modules.h"

int main() { return LoadTheModules() ? 0 : 1; }
