#!/usr/bin/env bash
# Sets the machine up (scripts/setup.sh) and builds Morv.dll, the host, tests and benchmarks
# into build/ (or $MORV_BUILD_DIR). Extra arguments go to cmake --build (e.g. --target name).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MORV_BUILD_DIR:-$root/build}
prefix=$(bash "$root/scripts/setup.sh" | tail -n 1)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DMORV_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" "$@"
