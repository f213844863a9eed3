#!/usr/bin/env bash
# Builds everything and runs the test suite under Wine; exits with ctest's status. Extra
# arguments go to ctest. Runs and tests side by side share the build's Wine server safely.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
morv_wine_start "$build/wineprefix"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
