#!/bin/sh
# make test-windows: installs what is missing, cross-builds GoogleTest and GMP for the target,
# builds the Windows tests (build-win-test) and runs every one that does not need POSIX under Wine
# through CTest, each with a timeout, then makes the Windows download and checks it. The Wine prefix
# is the project's own (tools/windows/wine-env.sh).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-2}
cd "$root"

tools/setup.sh windows-test
JOBS=$jobs tools/windows/deps.sh

cmake -S . -B build-win-test -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON >/dev/null
cmake --build build-win-test -j "$jobs"

. tools/windows/wine-env.sh
wine_prepare
trap wine_stop EXIT INT TERM
cd build-win-test
ctest --output-on-failure -j "$jobs" --timeout 600

# The download of `make package-windows`, made from the Release build (build-win): its listing,
# README.txt and programs, and the unpacked console program run here (tools/package/windows_test.sh).
cd "$root"
make --no-print-directory package-windows JOBS="$jobs"
tools/package/windows_test.sh build-win
