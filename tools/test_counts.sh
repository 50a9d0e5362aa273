#!/bin/sh
# The counts of `make test`: every test step adds one line "<step> <passed> <failed>" to a counts
# file as it ends, and `make test` ends with one line that adds them up, after a failing step too.
#   test_counts.sh ctest <counts> <step> <junit>  the counts of one CTest run (ctest --output-junit <junit>)
#   test_counts.sh failed <counts> <step>          a step that failed without counting its tests (its
#                                                  build failed, say) counts as one failed test
#   test_counts.sh sum <counts>                    "make test: N passed, M failed"
# A step that is no CTest run appends its own line (the file is $QUADREL_TEST_COUNTS).
set -eu

command=$1
counts=$2
case $command in
  ctest)
    step=$3
    junit=$4
    mkdir -p "$(dirname "$counts")"
    if [ ! -f "$junit" ]; then
      exit 0  # CTest did not get to run: `failed` counts the step
    fi
    # The testsuite element's attributes come first, one a line.
    attribute() { sed -n "s/^[[:space:]]*$1=\"\([0-9]*\)\".*/\1/p" "$junit" | head -1; }
    tests=$(attribute tests)
    failures=$(attribute failures)
    skipped=$(attribute skipped)
    disabled=$(attribute disabled)
    echo "$step $((tests - failures - ${skipped:-0} - ${disabled:-0})) $failures" >>"$counts"
    ;;
  failed)
    step=$3
    mkdir -p "$(dirname "$counts")"
    if ! grep -q "^$step " "$counts" 2>/dev/null; then echo "$step 0 1" >>"$counts"; fi
    ;;
  sum)
    if [ -f "$counts" ]; then
      awk '{ passed += $2; failed += $3 } END { printf "make test: %d passed, %d failed\n", passed, failed }' "$counts"
    else
      echo "make test: 0 passed, 0 failed"
    fi
    ;;
  *)
    echo "test_counts.sh: unknown command '$command'" >&2
    exit 64
    ;;
esac
