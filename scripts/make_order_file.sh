#!/usr/bin/env bash
# Writes cmake/tavilon-info.order: the functions of tavilon-info that runs of the tree
# execute, one linker symbol a line. The native release build gives the list to lld
# (--symbol-ordering-file), which lays those functions out together, so that a run touches
# a few pages of the program's code instead of most of them. A function missing from the
# list, or a name the program no longer has, costs only a page more; run this again after
# larger changes to the tool:
#
#   scripts/make_order_file.sh
#
# The runs: the tree of the sample machine and of the project's own SMBIOS tables, in
# each format, and --help; under callgrind, which names every function executed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v valgrind >/dev/null || { echo "make_order_file: valgrind is not installed" >&2; exit 1; }
cmake --preset native-release >/dev/null
cmake --build --preset native-release --target tavilon-info tavilon tav_log_module >/dev/null
tool=build/native-release/bin/tavilon-info
work=$(mktemp -d "${TMPDIR:-/tmp}/tavilon-order.XXXXXX")
trap 'rm -rf "$work"' EXIT

runs=(
  "--machine samples/machine"
  "--machine samples/machine --format json"
  "--machine samples/machine --format stored --output $work/tree.bin"
  "--help"
)
for table in tests/data/smbios/*.dump; do
  runs+=("--smbios $table --format json" "--smbios $table --format text")
done
i=0
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/run$i.out" \
    "$tool" $run >/dev/null 2>"$work/run$i.err" || true
  i=$((i + 1))
done

# Every function of the program with a cost in any run (names callgrind could not give,
# shown as addresses, are left out); those more runs execute come first, so that what
# every run needs (start-up, the command line, loading the plug-in) lies together.
binary=$(readlink -f "$tool")
{
  echo "# Made by scripts/make_order_file.sh; the native release build lays these out together."
  for out in "$work"/run*.out; do
    callgrind_annotate --threshold=100 --inclusive=no "$out" 2>/dev/null |
      grep -F "[$binary]" |
      sed -E 's/^ *[0-9,]+ +\([ 0-9.]+%\) +[^:]*:([^ ]+) .*/\1/' |
      grep -Ev '^(\(below|0x)' | LC_ALL=C sort -u
  done | LC_ALL=C sort | uniq -c | LC_ALL=C sort -k1,1nr -k2,2 | awk '{print $2}'
} >cmake/tavilon-info.order
echo "cmake/tavilon-info.order: $(($(wc -l <cmake/tavilon-info.order) - 1)) functions"
