#!/usr/bin/env bash
# Builds Morv and runs the host program under Wine: it loads Morv.dll and drives an
# instance. Arguments go to the host program (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh" >/dev/null
source "$root/scripts/wine-env.sh"
trap morv_wine_stop EXIT
morv_wine_start "$build/wineprefix"
wine "$build/host/morv-host.exe" "$@"
