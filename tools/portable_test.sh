#!/bin/sh
# make test-portable: the portable build (build-portable: Release, no -march=native, no test-only
# behaviour, so its program is the one a user gets; the Debian package is made from it) and its run on
# an emulated processor without ADX and BMI2 (qemu-user, -cpu Nehalem): the kernel tests there on
# every path that processor has, a probe that ADX really traps there, and the program's actions 4 and
# 6 there beside the same program on this processor. Only the targets of this step are built.
#
# Where qemu-user cannot be installed (no root) the step is skipped with a loud line; under CI
# (QUADREL_CI=1) that is a failure. Usage: portable_test.sh [<step>]; with a step name its counts go
# to make test's sum ($QUADREL_TEST_COUNTS, tools/test_counts.sh).
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
step=${1:-}
emulator="qemu-x86_64 -cpu Nehalem"

if ! tools/setup.sh emulator; then
  if [ "${QUADREL_CI:-}" = 1 ]; then
    echo "test-portable: FAILED: qemu-user (qemu-x86_64) is missing and could not be installed" >&2
    exit 1
  fi
  echo "" >&2
  echo "*** test-portable SKIPPED: qemu-user (qemu-x86_64) is missing and could not be installed," >&2
  echo "*** so the portable build was not run on a processor without ADX and BMI2." >&2
  echo "" >&2
  exit 0
fi

# The tree's own options come from the Makefile (PORTABLE_OPTIONS, shared with make package); this
# step adds only what builds and runs its tests.
# shellcheck disable=SC2086
cmake -S . -B build-portable ${PORTABLE_OPTIONS:?run it as make test-portable} -DQUADREL_BUILD_TESTS=ON \
  -DQUADREL_EMULATOR="$emulator"
for target in quadrel test_zel_kernels test_zel_karatsuba test_zel_square_classic test_zel_toom3 \
  test_ssa_square_quick test_base_services test_shell_emulated; do
  cmake --build build-portable -j "$jobs" --target "$target"
done
junit=build-portable/ctest-results-emulated.xml
rm -f "$junit"
status=0
(cd build-portable && ctest -L emulated --output-on-failure -j "$jobs" --output-junit "$(pwd)/ctest-results-emulated.xml") ||
  status=$?
if [ -n "$step" ] && [ -n "${QUADREL_TEST_COUNTS:-}" ]; then
  tools/test_counts.sh ctest "$QUADREL_TEST_COUNTS" "$step" "$junit"
fi
exit "$status"
