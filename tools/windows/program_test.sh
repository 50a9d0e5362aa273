#!/bin/sh
# The Windows program on a script, under Wine: `printf '116\n' | quadrel.exe` runs action 6, echoes
# the log and ends with status 0; the log file beside it is whole 82-byte lines, each ending in one
# CR LF. Usage: program_test.sh <quadrel.exe> (the Wine prefix comes from the environment).
set -eu
exe=$1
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
python3 - "$1" <<'PY' || fail "the log file is not made of 82-byte CR LF lines"
import sys
data = open(sys.argv[1], "rb").read()
lines = [data[i:i + 82] for i in range(0, len(data), 82)]
assert data and len(data) % 82 == 0
assert all(l[80:] == b"\r\n" and b"\r" not in l[:80] and b"\n" not in l[:80] for l in lines)
assert lines[-1][9:25] == b"Logging disabled"
PY
echo "program_test: quadrel.exe ran action 6 from its script and wrote $(($(wc -c <"$1") / 82)) log lines"
