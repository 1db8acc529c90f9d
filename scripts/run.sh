#!/usr/bin/env bash
# The main job: builds the release and runs the tool on the sample capture (or on the
# arguments given).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
exec ./build/native-release/bin/tavilon-host "$@"
