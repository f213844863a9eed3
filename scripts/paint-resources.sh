#!/usr/bin/env bash
# Repaints the module's pictures: builds the painter, runs it under Wine and rewrites
# resources/panel.bmp and resources/panel.ico, which are committed. Run it after changing
# resources/tools/, panel/PanelGeometry.h or panel/PlotMapping.h, then rebuild and commit the
# two files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh" --target paint-panel-resources
source "$root/scripts/wine-env.sh"
trap morv_wine_stop EXIT
morv_wine_start "$build/wineprefix"
# Written beside the build first, so a failed run leaves the committed pictures alone.
out="$build/resources/painted"
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && wine "$build/resources/paint-panel-resources.exe" . </dev/null)
cp "$out/panel.bmp" "$out/panel.ico" "$root/resources/"
echo "paint-resources: rewrote resources/panel.bmp and resources/panel.ico"
