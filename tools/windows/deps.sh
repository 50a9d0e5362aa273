#!/bin/sh
# Builds the test libraries for the Windows target into build-win-deps/prefix (once; a finished
# library is kept): GoogleTest from the machine's own /usr/src/googletest, and GMP, the tests'
# oracle, from Debian's source package (fetched with apt-get source into build-win-deps, through a
# private source list, so the machine's apt configuration is left as it is).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
deps="$root/build-win-deps"
prefix="$deps/prefix"
jobs=${JOBS:-2}
triple=x86_64-w64-mingw32
mkdir -p "$prefix"

if [ ! -f "$prefix/lib/libgtest.a" ]; then
  echo "tools/windows/deps.sh: GoogleTest for $triple"
  cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$deps/googletest" -j "$jobs" >/dev/null
  cmake --install "$deps/googletest" >/dev/null
fi

if [ ! -f "$prefix/lib/libgmp.a" ]; then
  echo "tools/windows/deps.sh: GMP for $triple from Debian's source package"
  apt="$deps/apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$deps/gmp"
  cat >"$apt/parts/debian-source.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  set -- -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root -qq
  apt-get "$@" update
  (cd "$deps/gmp" && apt-get "$@" source --download-only gmp >/dev/null)
  rm -rf "$deps/gmp/src" && mkdir -p "$deps/gmp/src"
  tar -xf "$deps"/gmp/gmp_*.orig.tar.xz -C "$deps/gmp/src" --strip-components=1
  cd "$deps/gmp/src"
  # Debian's source leaves the manual out; its folder's makefile is an empty one here.
  if [ ! -f doc/Makefile.in ]; then
    mkdir -p doc
    printf '.DEFAULT:\n\t@:\nall:\n\t@:\n' >doc/Makefile.in
  fi
  CC=$triple-gcc-posix ./configure --host=$triple --build="$(uname -m)-linux-gnu" --disable-shared \
    --enable-static --prefix="$prefix" >"$deps/gmp/configure.log" 2>&1 ||
    { tail -20 "$deps/gmp/configure.log"; exit 1; }
  make -j "$jobs" >"$deps/gmp/make.log" 2>&1 || { tail -20 "$deps/gmp/make.log"; exit 1; }
  make install >/dev/null
fi
