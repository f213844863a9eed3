#!/usr/bin/env bash
# Builds everything and runs the test suite under Wine. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
trap morv_wine_stop EXIT
morv_wine_start "$build/wineprefix"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
