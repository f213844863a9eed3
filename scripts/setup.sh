#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test Morv: cross toolchain, Wine, fonts,
# GoogleTest sources, and the third-party libraries built for 32-bit Windows into a cache
# outside the git tree. Safe to run again; quick when everything is already there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps=${MORV_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morv-deps}
toolchain=$here/cmake/mingw-i686.cmake
jobs=$(nproc)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(cmake make g++-mingw-w64-i686 gfortran-mingw-w64-i686 wine wine32:i386
          fonts-liberation libgtest-dev dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

need_src=0
for s in lapack kissfft benchmark; do [ -f "$deps/$s.done" ] || need_src=1; done

has_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

updated=0
if [ "$need_src" -eq 1 ] && ! has_deb_src; then
  echo "setup: adding a deb-src entry for Debian's archive"
  sudo_if_needed tee /etc/apt/sources.list.d/morv-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

if [ "${#missing[@]}" -gt 0 ] || { [ "$need_src" -eq 1 ] && ! [ -d "$deps/src" ]; }; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_if_needed dpkg --add-architecture i386
  fi
  sudo_if_needed apt-get update -qq
  updated=1
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$deps/src"
fetch_source() {  # package, directory glob
  local pkg=$1
  if ! compgen -G "$deps/src/$pkg-[0-9]*/" >/dev/null; then
    if [ "$updated" -eq 0 ]; then sudo_if_needed apt-get update -qq; updated=1; fi
    (cd "$deps/src" && apt-get source -qq "$pkg" 2>&1 | grep -v -i unsandboxed || true) >&2
  fi
  compgen -G "$deps/src/$pkg-[0-9]*/" | head -n 1
}

build_cmake() {  # name, source dir, extra args...
  local name=$1 src=$2; shift 2
  [ -f "$deps/$name.done" ] && return 0
  echo "setup: building $name for i686 Windows"
  rm -rf "$deps/build-$name"
  cmake -S "$src" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_BINDIR=bin "$@" >"$deps/$name.log" 2>&1
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log" 2>&1
  cmake --install "$deps/build-$name" >>"$deps/$name.log" 2>&1
  touch "$deps/$name.done"
}

if [ "$need_src" -eq 1 ]; then
  build_cmake lapack "$(fetch_source lapack)" \
    -DTEST_FORTRAN_COMPILER=OFF -DBUILD_SINGLE=OFF -DBUILD_COMPLEX=OFF -DBUILD_COMPLEX16=OFF \
    -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF -DCBLAS=OFF -DLAPACKE=OFF
  build_cmake kissfft "$(fetch_source kissfft)" \
    -DKISSFFT_DATATYPE=double -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF \
    -DKISSFFT_PKGCONFIG=OFF -DKISSFFT_OPENMP=OFF
  build_cmake benchmark "$(fetch_source benchmark)" \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_INSTALL=ON -DBUILD_SHARED_LIBS=OFF
fi

echo "$deps/prefix"
