#!/usr/bin/env bash
# Sets the machine up (scripts/setup.sh) and builds Morv.dll, the host, tests and benchmarks
# into build/ (or $MORV_BUILD_DIR). Extra arguments go to `cmake --build` (for instance
# `--target morv-host`). The set-up tells its steps on standard error; the build shows on
# standard output what it compiles and links, and nothing when everything is up to date.
# Builds side by side in one build folder take turns.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
prefix=$(bash "$root/scripts/setup.sh" | tail -n 1)
mkdir -p "$build"
exec 9>"$build/.build.lock"
flock 9
# Configured once; `cmake --build` configures again by itself when a CMake file changes.
if ! grep -qxF "MORV_DEPS_PREFIX:PATH=$prefix" "$build/CMakeCache.txt" 2>/dev/null; then
  echo "build: configuring $build" >&2
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DMORV_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Make's lines for targets that had nothing to do are left out.
cmake --build "$build" -j "$(nproc)" "$@" |
  sed -u -E '/^\[ *[0-9]+%\] Built target /d; /^Consolidate compiler generated dependencies of target /d'
