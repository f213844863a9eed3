#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test Morv: cross toolchain, Wine, fonts,
# GoogleTest sources, and the third-party libraries built for 32-bit Windows into a cache
# outside the git tree. Safe to run again; quick when everything is already there.
# Tells each step on standard error, one line each (the commands' own output goes to a log);
# the last line on standard output is the folder the libraries are installed in.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps=${MORV_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morv-deps}
toolchain=$here/cmake/mingw-i686.cmake
jobs=$(nproc)
mkdir -p "$deps/src"
# Set-ups side by side take turns.
exec 9>"$deps/.setup.lock"
flock 9
log=$deps/setup.log
: >"$log"

step() { echo "setup: $*" >&2; }
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
# Runs a command with its output in the log; on failure shows the log's end and stops.
logged() {
  if ! "$@" >>"$log" 2>&1; then
    step "failed: $*; the end of $log:"
    tail -n 20 "$log" >&2
    exit 1
  fi
}

packages=(cmake make g++-mingw-w64-i686 gfortran-mingw-w64-i686 wine wine32:i386
          fonts-liberation libgtest-dev dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

libraries=(lapack kissfft benchmark libsndfile)
need_src=0
for s in "${libraries[@]}"; do [ -f "$deps/$s.done" ] || need_src=1; done

has_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}

updated=0
apt_update() {
  if [ "$updated" -eq 0 ]; then
    step "updating the package lists (apt-get update)"
    logged sudo_if_needed apt-get update -qq
    updated=1
  fi
}

if [ "$need_src" -eq 1 ] && ! has_deb_src; then
  step "adding a deb-src entry for Debian's archive (/etc/apt/sources.list.d/morv-deb-src.sources)"
  sudo_if_needed tee /etc/apt/sources.list.d/morv-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

if [ "${#missing[@]}" -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    step "adding the i386 architecture, for 32-bit Wine"
    logged sudo_if_needed dpkg --add-architecture i386
  fi
  apt_update
  step "installing ${#missing[@]} packages (about a minute): ${missing[*]}"
  logged sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

source_dir() { compgen -G "$deps/src/$1-[0-9]*/" | head -n 1 || true; }

fetch_source() {  # package
  local pkg=$1
  if [ -z "$(source_dir "$pkg")" ]; then
    apt_update
    step "fetching the source of $pkg (apt-get source)"
    (cd "$deps/src" && logged apt-get source -qq "$pkg")
  fi
}

build_cmake() {  # name, extra args...
  local name=$1; shift
  [ -f "$deps/$name.done" ] && return 0
  local src started
  src=$(source_dir "$name")
  started=$SECONDS
  step "building $(basename "$src") for 32-bit Windows (log: $deps/$name.log)"
  rm -rf "$deps/build-$name"
  : >"$deps/$name.log"
  local saved_log=$log
  log=$deps/$name.log
  logged cmake -S "$src" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_INSTALL_BINDIR=bin "$@"
  logged cmake --build "$deps/build-$name" -j "$jobs"
  logged cmake --install "$deps/build-$name"
  log=$saved_log
  touch "$deps/$name.done"
  step "built $name in $((SECONDS - started)) s"
}

if [ "$need_src" -eq 1 ]; then
  for s in "${libraries[@]}"; do [ -f "$deps/$s.done" ] || fetch_source "$s"; done
  build_cmake lapack \
    -DTEST_FORTRAN_COMPILER=OFF -DBUILD_SINGLE=OFF -DBUILD_COMPLEX=OFF -DBUILD_COMPLEX16=OFF \
    -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF -DCBLAS=OFF -DLAPACKE=OFF
  build_cmake kissfft \
    -DKISSFFT_DATATYPE=double -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF \
    -DKISSFFT_PKGCONFIG=OFF -DKISSFFT_OPENMP=OFF
  build_cmake benchmark \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_INSTALL=ON -DBUILD_SHARED_LIBS=OFF
  build_cmake libsndfile \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=OFF
fi

echo "$deps/prefix"
