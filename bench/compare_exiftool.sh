#!/usr/bin/env bash
# Times `tavilon-info file --format json DIR` against `exiftool -j -ext '*' DIR` over the
# same folder (every file for both), whole process, side by side, and prints the medians
# and the ratio (how many times faster tavilon-info is; bench/compare_exiftool.py does the
# timing).
#
#   bench/compare_exiftool.sh [DIR] [PAIRS]
# DIR defaults to Wine's i386 folder (754 files); TAVILON_INFO names the program (default:
# the native release build, which the script builds when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-/usr/lib/i386-linux-gnu/wine/i386-windows}
pairs=${2:-7}
tool=${TAVILON_INFO:-build/native-release/bin/tavilon-info}

if [ ! -d "$dir" ]; then
  echo "compare_exiftool: $dir: no such folder" >&2
  exit 1
fi
if [ ! -x "$tool" ]; then
  cmake --preset native-release >/dev/null
  cmake --build --preset native-release --target tavilon-info tavilon tav_log_module >/dev/null
fi
exec python3 bench/compare_exiftool.py "$tool" "$dir" "$pairs"
