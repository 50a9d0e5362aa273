#!/bin/bash
# `make run` ends in success for each status the README gives for a normal end of the program and
# reports every other one. The program is stood in for by a shell that exits with the status.
# Usage: make_run_test.sh <source folder>
source_dir=$1
failed=0
check() {  # <program status> <expected make status: 0 or "fails">
  make -s -C "$source_dir" run-program QUADREL="sh -c 'exit $1'" > /dev/null 2>&1
  local got=$?
  if [[ $2 == 0 && $got != 0 ]] || [[ $2 == fails && $got == 0 ]]; then
    echo "program status $1: make status $got, expected $2"
    failed=1
  fi
}
for status in 0 118 111 112 113 114 115 129 130 143; do check "$status" 0; done
for status in 1 2 3 116 117 119 134 139; do check "$status" fails; done
exit $failed
