#!/bin/sh
# The Windows program on a script, under Wine: `printf '116\n' | quadrel.exe` runs action 6, echoes
# the log and ends with status 0; the log file beside it is whole 82-byte lines, each ending in one
# CR LF. Usage: program_test.sh <quadrel.exe> (the Wine prefix comes from the environment).
set -eu
export WINEDEBUG="${WINEDEBUG:--all}"
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
status=0
printf '116\n' | timeout 120 wine "$exe" >out.txt 2>err.txt || status=$?
fail() {
  echo "program_test: $*"
  echo "--- standard error:"; cat err.txt
  exit 1
}
[ "$status" = 0 ] || fail "exit status $status, not 0"
grep -q "Logging disabled" out.txt || fail "the log echo has no last line"
grep -q "SSA" out.txt || fail "the log echo shows no demonstration"
set -- ./*.LOG
[ -f "$1" ] || fail "no log file"
python3 "$here/check_log.py" "$1" "Action 6:" "SquareSSA =" || fail "the log file is not as it should be"
echo "program_test: quadrel.exe ran action 6 from its script and wrote $(($(wc -c <"$1") / 82)) log lines"
