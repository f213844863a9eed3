#!/usr/bin/env bash
# Sets the machine up (scripts/setup.sh) and builds Morv.dll, the host, tests and benchmarks
# into build/ (or $MORV_BUILD_DIR). Extra arguments go to `cmake --build` (for instance
# `--target morv-host`). The set-up tells its steps on standard error; the build shows its
# progress on standard output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
prefix=$(bash "$root/scripts/setup.sh" | tail -n 1)
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "build: configuring $build" >&2
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DMORV_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
echo "build: compiling in $build" >&2
cmake --build "$build" -j "$(nproc)" "$@"
