#!/usr/bin/env bash
# Times tavilon-info against dmidecode on the same SMBIOS dump, whole process, side by side:
#   tavilon-info --smbios T --format json
#   dmidecode --from-dump T -t 0 -t 1 -t 2 -t 3
# and prints the medians of wall time, CPU time and page faults of each, and their ratio
# (bench/compare_dmidecode.py does the timing). For scale it also times
# `tavilon-info --help`: the program's start-up alone, without the plug-in; and
# bench/floor/startup_floor: the tree's command-line parse with CLI11 and the loading of the
# log module and the plug-in, without any of the tree's work (the least the tool can take);
# and bench/floor/module_loads: the module loads alone.
#
#   bench/compare_dmidecode.sh [TABLE.dump] [PAIRS]
# TABLE defaults to the largest corpus dump; TAVILON_INFO names the program (default: the
# native release build, which the script builds when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${TAVILON_CORPUS_DIR:-../shared/corpus}
table=${1:-$corpus/smbios/VMware-Virtual-Platform-2017.dump}
pairs=${2:-200}
tool=${TAVILON_INFO:-build/native-release/bin/tavilon-info}
floor=build/native-release/bench/startup_floor
loads=build/native-release/bench/module_loads

if [ ! -f "$table" ]; then
  echo "compare_dmidecode: $table: no such file" >&2
  exit 1
fi
if [ ! -x "$tool" ] || [ ! -x "$floor" ] || [ ! -x "$loads" ]; then
  cmake --preset native-release >/dev/null
  cmake --build --preset native-release --target tavilon-info tavilon tav_log_module \
    startup_floor module_loads >/dev/null
fi
exec python3 bench/compare_dmidecode.py "$tool" "$table" "$pairs" "$floor" "$loads"
