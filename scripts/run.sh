#!/usr/bin/env bash
# The main job: builds the release and runs tavilon-info, which loads the plug-in through
# its exports and shows the machine-information tree. Without arguments it shows the sample
# capture (samples/machine); arguments are passed to tavilon-info as they are, e.g.
#   ./scripts/run.sh                       the sample machine's tree
#   ./scripts/run.sh --format json         this machine's tree as JSON
#   ./scripts/run.sh --help
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  ./scripts/setup.sh >/dev/null
  cmake --preset native-release >/dev/null
  cmake --build --preset native-release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
)
if [ $# -eq 0 ]; then
  set -- --machine "$root/samples/machine"
fi
exec "$root/build/native-release/bin/tavilon-info" "$@"
