#!/bin/sh
# The Windows programs on a script, under Wine. quadrel.exe is a GUI-subsystem program and
# quadrel-cli.exe a console one (their PE headers say so). `printf '116\n' | quadrel-cli.exe` runs
# action 6, echoes the log and ends with status 0; the log file beside it is whole 82-byte lines,
# each ending in one CR LF. Started with no standard handles at all (as Explorer starts a program),
# both read their command line and end with its status (--version 0, a bad option 64). Then Ctrl+C
# (SIGINT, which Wine turns into the console's Ctrl+C event) while the script read waits: the next
# line wakes it (Wine 8 cannot cancel a pipe read; Windows can) and the run ends as closing the main
# window does, status 0 and the log closed with its last line; a second Ctrl+C ends at once with the
# last line still written and STATUS_CONTROL_C_EXIT (0xC000013A, 58 in its low 8 bits).
# Usage: program_test.sh <quadrel.exe> <quadrel-cli.exe> <windows_probe.exe> (the Wine prefix comes
# from the environment).
set -eu
trap '' PIPE
export WINEDEBUG="${WINEDEBUG:--all}"
gui=$1
exe=$2
probe=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
fail() {
  echo "program_test: $*"
  [ -f err.txt ] && { echo "--- standard error:"; cat err.txt; }
  exit 1
}
subsystem() {
  "${OBJDUMP:-x86_64-w64-mingw32-objdump}" -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'
}
[ "$(subsystem "$gui")" = "(Windows GUI)" ] || fail "quadrel.exe is of the subsystem $(subsystem "$gui")"
[ "$(subsystem "$exe")" = "(Windows CUI)" ] || fail "quadrel-cli.exe is of the subsystem $(subsystem "$exe")"
for program in "$gui" "$exe"; do
  status=0
  timeout 60 wine "$probe" bare "$(winepath -w "$program")" --version || status=$?
  [ "$status" = 0 ] || fail "$(basename "$program") --version without standard handles: status $status, not 0"
  status=0
  timeout 60 wine "$probe" bare "$(winepath -w "$program")" --no-such-option || status=$?
  [ "$status" = 64 ] || fail "$(basename "$program") with a bad option and no standard handles: status $status, not 64"
done

status=0
printf '116\n' | timeout 120 wine "$exe" >out.txt 2>err.txt || status=$?
[ "$status" = 0 ] || fail "exit status $status, not 0"
grep -q "Logging disabled" out.txt || fail "the log echo has no last line"
grep -q "SSA" out.txt || fail "the log echo shows no demonstration"
set -- ./*.LOG
[ -f "$1" ] || fail "no log file"
python3 "$here/check_log.py" "$1" "Action 6:" "SquareSSA =" || fail "the log file is not as it should be"
grep -q "^quadrel: log written to " err.txt || fail "standard error does not say where the log went"
lines=$(($(wc -c <"$1") / 82))

# Starts the program in folder $1 on a script fed through a FIFO (descriptor 7 writes to it) and
# waits for its first log lines; $pid is the Windows process.
start_on_fifo() {
  mkdir "$scratch/$1"
  cd "$scratch/$1"
  mkfifo script
  (
    status=0
    timeout 120 wine "$exe" <script >out.txt 2>err.txt || status=$?
    echo "$status" >status.txt
  ) &
  exec 7>script
  for _ in $(seq 60); do
    grep -q "Quadrel Program Version" out.txt 2>/dev/null && break
    sleep 1
  done
  grep -q "Quadrel Program Version" out.txt || fail "the program did not start on its script"
  sleep 1  # the last opening lines, then the script read
  pid=""
  for p in $(pgrep -f "^$exe" || true); do
    [ "$(readlink "/proc/$p/cwd")" = "$(pwd -P)" ] && pid=$p
  done
  [ -n "$pid" ] || fail "the program's process is not to be found"
}
wait_end() {
  for _ in $(seq 30); do
    [ -s status.txt ] && return
    sleep 1
  done
  fail "$1"
}

start_on_fifo one
kill -INT "$pid"
sleep 2
echo "" >&7 2>/dev/null || true  # a read that Ctrl+C woke has ended the run by now
wait_end "Ctrl+C and a script line did not end the program"
exec 7>&-
[ "$(cat status.txt)" = 0 ] || fail "exit status $(cat status.txt) after Ctrl+C, not 0"
set -- ./*.LOG
python3 "$here/check_log.py" "$1" "Quadrel Program Version" || fail "the log after Ctrl+C is not as it should be"

start_on_fifo two
kill -INT "$pid"
sleep 2
kill -INT "$pid"
wait_end "a second Ctrl+C did not end the program"
exec 7>&-
[ "$(cat status.txt)" = 58 ] || fail "exit status $(cat status.txt) after a second Ctrl+C, not 58"
set -- ./*.LOG
python3 "$here/check_log.py" "$1" "Quadrel Program Version" ||
  fail "the log after a second Ctrl+C is not as it should be"

echo "program_test: the subsystems as they should be; both programs read their command line without" \
  "standard handles; quadrel-cli.exe ran action 6 from its script and wrote $lines log lines; Ctrl+C" \
  "closed a run, a second one ended a run at once"
