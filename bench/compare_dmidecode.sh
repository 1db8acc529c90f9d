#!/usr/bin/env bash
# Times tavilon-info against dmidecode on the same SMBIOS dump, side by side:
#   tavilon-info --smbios T --format json
#   dmidecode --from-dump T -t 0 -t 1 -t 2 -t 3
# Both run ROUNDS times, alternating in blocks so that both see the same machine load, and
# the script prints the mean time of one run of each and their ratio. For scale it also
# times `tavilon-info --help`: the program's start-up alone, without the plug-in.
#
#   bench/compare_dmidecode.sh [TABLE.dump] [ROUNDS]
# TABLE defaults to a corpus dump; TAVILON_INFO names the program (default: the native
# release build, which the script builds when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${TAVILON_CORPUS_DIR:-../shared/corpus}
table=${1:-$corpus/smbios/Lenovo-ThinkPad-T480s.dump}
rounds=${2:-300}
tool=${TAVILON_INFO:-build/native-release/bin/tavilon-info}

if [ ! -f "$table" ]; then
  echo "compare_dmidecode: $table: no such file" >&2
  exit 1
fi
dmidecode=$(command -v dmidecode || true)
[ -n "$dmidecode" ] || dmidecode=$(ls /usr/sbin/dmidecode /sbin/dmidecode 2>/dev/null | head -1)
if [ -z "$dmidecode" ]; then
  echo "compare_dmidecode: dmidecode is not installed" >&2
  exit 1
fi
if [ ! -x "$tool" ]; then
  cmake --preset native-release >/dev/null
  cmake --build --preset native-release --target tavilon-info >/dev/null
fi

run_tool() { "$tool" --smbios "$table" --format json >/dev/null 2>&1; }
run_peer() { "$dmidecode" --from-dump "$table" -t 0 -t 1 -t 2 -t 3 >/dev/null 2>&1; }
run_start() { "$tool" --help >/dev/null 2>&1; }
run_tool || { echo "compare_dmidecode: $tool fails on $table" >&2; exit 1; }
run_peer || { echo "compare_dmidecode: dmidecode fails on $table" >&2; exit 1; }

now() { date +%s%N; }
block=10
tool_ns=0
peer_ns=0
start_ns=0
done_rounds=0
while [ "$done_rounds" -lt "$rounds" ]; do
  n=$(( rounds - done_rounds < block ? rounds - done_rounds : block ))
  t0=$(now); for ((i = 0; i < n; i++)); do run_tool; done; t1=$(now)
  for ((i = 0; i < n; i++)); do run_peer; done; t2=$(now)
  for ((i = 0; i < n; i++)); do run_start; done; t3=$(now)
  tool_ns=$(( tool_ns + t1 - t0 ))
  peer_ns=$(( peer_ns + t2 - t1 ))
  start_ns=$(( start_ns + t3 - t2 ))
  done_rounds=$(( done_rounds + n ))
done

awk -v t="$tool_ns" -v p="$peer_ns" -v s="$start_ns" -v n="$rounds" -v table="$(basename "$table")" 'BEGIN {
  printf "table %s, %d runs each\n", table, n
  printf "  tavilon-info --format json      %8.3f ms per run\n", t / n / 1e6
  printf "  dmidecode -t 0 -t 1 -t 2 -t 3   %8.3f ms per run\n", p / n / 1e6
  printf "  tavilon-info --help (start-up)  %8.3f ms per run\n", s / n / 1e6
  printf "  ratio tavilon-info / dmidecode  %8.2f\n", t / p
}'
