#!/usr/bin/env bash
# Builds everything and runs every test on both builds: natively (with AddressSanitizer
# and UndefinedBehaviorSanitizer, and the release build the main job runs) and the
# Windows build under Wine. Then the fuzzers for a
# short fixed number of runs. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# TAVILON_JOBS caps the parallel build and test jobs (default: every core).
jobs=${TAVILON_JOBS:-$(nproc 2>/dev/null || echo 2)}

./scripts/setup.sh

# With the shared data folder beside the project the corpus suites are expected to run: a
# missing corpus then fails them instead of skipping (CI=true does the same).
if [ -d ../shared ] && [ -z "${TAVILON_REQUIRE_CORPUS:-}" ]; then
  export TAVILON_REQUIRE_CORPUS=1
fi

step() { printf '\n=== %s ===\n' "$*"; }

step "native build (ASan, UBSan)"
cmake --preset native-debug >/dev/null
cmake --build --preset native-debug -j "$jobs"
step "native tests"
ctest --preset native-debug -j "$jobs"

step "native release build (what the main job runs)"
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$jobs"
step "native release tests"
ctest --preset native-release -j "$jobs"

step "win32 build"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
step "win32 test programs and benchmark (posix-thread compilers)"
cmake --preset win32-tests >/dev/null
cmake --build --preset win32-tests -j "$jobs"
step "win32 tests under Wine"
source scripts/wine-env.sh
wine_start
trap wine_stop EXIT
ctest --preset win32 -j "$jobs"
ctest --preset win32-tests -j "$jobs"
wine_stop
trap - EXIT

if [ -f fuzz/CMakeLists.txt ]; then
  step "fuzz build and short fuzz runs"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzz-all
  ctest --preset fuzz
fi

step "all tests passed"
