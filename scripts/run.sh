#!/usr/bin/env bash
# Builds Morv.dll and the host program, then runs the host under Wine: it loads Morv.dll and
# runs audio through it. Arguments go to the host program (try --help). The set-up and the
# build tell their progress on standard error; standard output holds only the program's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh" --target morv-host >&2
source "$root/scripts/wine-env.sh"
trap morv_wine_stop EXIT
morv_wine_start "$build/wineprefix"
wine "$build/host/morv-host.exe" "$@"
