#!/usr/bin/env bash
# The main job: builds the release and runs tavilon-info, which loads the plug-in through
# its exports and shows the machine-information tree. Without arguments it shows the sample
# capture (samples/machine); arguments are passed to tavilon-info as they are, e.g.
#   ./scripts/run.sh                       the sample machine's tree
#   ./scripts/run.sh --format json         this machine's tree as JSON
#   ./scripts/run.sh --help
# The set-up and the build stay quiet when they succeed; when one fails, what it printed
# is shown and the script stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp "${TMPDIR:-/tmp}/tavilon-run.XXXXXX")
trap 'rm -f "$log"' EXIT
quiet() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: '$*' failed" >&2
    exit 1
  fi
}
cd "$root"
quiet ./scripts/setup.sh
quiet cmake --preset native-release
quiet cmake --build --preset native-release -j "$(nproc 2>/dev/null || echo 2)"
cd - >/dev/null
if [ $# -eq 0 ]; then
  set -- --machine "$root/samples/machine"
fi
rm -f "$log"
trap - EXIT
exec "$root/build/native-release/bin/tavilon-info" "$@"
