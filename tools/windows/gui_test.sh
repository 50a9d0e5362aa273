#!/bin/sh
# The Windows program on Wine's desktop in a virtual X display, driven from the keyboard:
#   start quadrel.exe in a scratch folder (standard input is no pipe, so it opens its window), check
#   the window title; Alt+A opens the Action menu; open it with F10 (its entries black), run
#   action 4 and open the menu again while it runs (the action entries gray), cancel it; run action
#   6 and wait for its last dump; open and close the Program dialog; open the log viewer and page it
#   down; F1 (the help viewer); cancel action 3 twice in its first seconds, each closing with its
#   separator within a second (its log then stops); choose Exit program. The status bar shows the
#   running action. Then the exit status is 118, and the log file passes check_log.py and
#   quadrel-report.exe reads its cycle lines.
#   The cycle figures: action 4 run to its end twice in the window and twice headless by the same
#   program; the classic and SSA figures at 1,001, 5,601 and 14,001 bits, the smaller of two runs
#   each, must match (cycle_figures.py); a comparison over its bound gets up to two more rounds.
#   Started as from Explorer (`wine start`), quadrel.exe shows its window and no console window,
#   where quadrel-cli.exe shows one; a windowed run of quadrel-cli.exe ends on Ctrl+C with status 0
#   and a closed log.
# Screenshots go to the artefact folder (default: gui-artefacts in the current folder).
# Usage: gui_test.sh <quadrel.exe> <quadrel-cli.exe> <quadrel-report.exe> <windows_probe.exe>
#                    [artefact folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
cli=$2
report=$3
probe=$4
artefacts=${5:-$PWD/gui-artefacts}
export WINEDEBUG="${WINEDEBUG:--all}"

# Wine's virtual desktop is 1024 x 768 (wine-env.sh); the X screen is made the same size.
if [ -z "${QUADREL_GUI_DISPLAY:-}" ]; then
  QUADREL_GUI_DISPLAY=1 exec timeout 450 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$0" "$@"
fi

mkdir -p "$artefacts"
artefacts=$(cd "$artefacts" && pwd)
scratch=$(mktemp -d)
cd "$scratch"
pid=""
# The Windows processes of this test: the programs by their paths, in a folder of the scratch folder.
signal_ours() {
  for p in $(pgrep -f "^($exe|$cli)" || true); do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in
      "$(cd "$scratch" && pwd -P)"*) kill "-$1" "$p" 2>/dev/null || true ;;
    esac
  done
}
cleanup() {
  [ -n "$pid" ] && { signal_ours KILL; kill "$pid" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap cleanup EXIT
# A program started while the virtual desktop of an earlier run is still going away would join that
# desktop on a display that is gone: wait until it has.
for _ in $(seq 30); do
  pgrep -f "explorer.exe /desktop" >/dev/null || break
  sleep 1
done

fail() {
  echo "gui_test: $*"
  import -window root "$artefacts/failure.png" 2>/dev/null || true
  [ -f err.txt ] && { echo "--- standard error:"; tail -20 err.txt; }
  for f in ./*.LOG; do [ -f "$f" ] && { echo "--- end of the log:"; tail -c 820 "$f" | tr -d '\r'; }; done
  exit 1
}
keys() {
  xdotool key --delay 150 "$@"
  sleep 0.7
}
log_file() {
  for f in ./*.LOG; do [ -f "$f" ] && { echo "$f"; return; }; done
  echo /nonexistent
}
# Waits until the log holds the text.
wait_text() {
  seconds=$2
  while ! grep -q -- "$1" "$(log_file)" 2>/dev/null; do
    seconds=$((seconds - 1))
    [ "$seconds" -gt 0 ] || fail "the log never showed \"$1\""
    sleep 1
  done
}
# Waits until the log holds the text, then until it has stopped growing for a second.
wait_log() {
  wait_text "$1" "$2"
  size=-1
  while [ "$size" != "$(wc -c <"$(log_file)")" ]; do
    size=$(wc -c <"$(log_file)")
    sleep 1
  done
}
# Pixels of one colour in the popup's action entries 1-6 (the first entry is highlighted).
entry_pixels() {
  convert "$1" -crop 225x95+15+55 +repage -format %c histogram:info:- | grep -ci "$2" || true
}

# Starts a program's window (standard input no pipe) in the new folder $1 of the scratch folder and
# waits for its opening lines; $pid is the job, status.txt gets the exit status.
start_window() {
  mkdir "$scratch/$1"
  cd "$scratch/$1"
  (
    status=0
    wine "$2" </dev/null >out.txt 2>err.txt || status=$?
    echo "$status" >status.txt
  ) &
  pid=$!
  wait_log "Quadrel Program Version 3.0" 60
}

start_window first "$exe"
window=""
for _ in $(seq 60); do
  window=$(xdotool search --name "^Quadrel Program" 2>/dev/null | head -1) || true
  [ -n "$window" ] && break
  sleep 1
done
[ -n "$window" ] || fail "no window \"Quadrel Program\" appeared"
title=$(xdotool getwindowname "$window")
[ "$title" = "Quadrel Program         " ] || fail "the window title is \"$title\""

# Alt+A opens the Action menu, as the status bar says.
keys alt+a
import -window root "$artefacts/0-alt-a.png"
[ "$(entry_pixels "$artefacts/0-alt-a.png" '#000000')" -gt 0 ] || fail "Alt+A did not open the Action menu"
keys Escape Escape

keys F10 Down
import -window root "$artefacts/1-action-menu.png"
[ "$(entry_pixels "$artefacts/1-action-menu.png" '#000000')" -gt 0 ] || fail "the action entries are not black"
[ "$(entry_pixels "$artefacts/1-action-menu.png" '#808080')" -eq 0 ] || fail "an action entry is gray at start"
keys Down Down Down Return  # action 4
wait_text "KaratCycles" 60
keys F10 Down
import -window root "$artefacts/2-action-menu-during-action-4.png"
[ "$(entry_pixels "$artefacts/2-action-menu-during-action-4.png" '#808080')" -gt 0 ] ||
  fail "the action entries are not gray while action 4 runs"
[ "$(entry_pixels "$artefacts/2-action-menu-during-action-4.png" '#000000')" -eq 0 ] ||
  fail "an action entry is black while action 4 runs"
# The status bar at the bottom of the main window says what runs.
status_ink=$(convert "$artefacts/2-action-menu-during-action-4.png" -crop 600x14+2+752 +repage \
  -format %c histogram:info:- | grep -ci '#000000' || true)
[ "$status_ink" -gt 0 ] || fail "the status bar shows nothing while action 4 runs"
keys Up Up Return  # cancel calculation
sleep 1
wait_log "Action 4" 60

keys F10 Down Down Down Down Down Down Return  # action 6
wait_log "SquareSSA =" 120
import -window root "$artefacts/3-after-action-6.png"

keys F10 Right Right Right Down Return  # Info, Program
sleep 1
xdotool search --name "^  Program  \$" >/dev/null 2>&1 || fail "the Program dialog did not open"
import -window root "$artefacts/4-program-dialog.png"
keys Return
sleep 1
! xdotool search --name "^  Program  \$" >/dev/null 2>&1 || fail "the Program dialog did not close"

keys F10 Right Right Down Down Return  # Program Log, Show Log
sleep 1
xdotool search --name "^Log info\$" >/dev/null 2>&1 || fail "the log viewer did not open"
import -window root "$artefacts/5-log-viewer.png"
# Page Down in the main window scrolls the viewer that was used last, a page at a time.
keys Next Next
import -window root "$artefacts/6-log-viewer-two-pages-down.png"
changed=$(compare -metric AE "$artefacts/5-log-viewer.png" "$artefacts/6-log-viewer-two-pages-down.png" \
  null: 2>&1 || true)
[ "${changed%% *}" != 0 ] || fail "Page Down did not scroll the log viewer"
# F1 opens the help on this program.
keys F1
sleep 1
xdotool search --name "^Help Program / Programma\$" >/dev/null 2>&1 || fail "F1 did not open the program help"
import -window root "$artefacts/7-help-viewer.png"
# F6 moves the keys to the next window (the log viewer), F4 closes it; the main window takes the
# keys again with F6.
keys F6 F4
sleep 1
! xdotool search --name "^Log info\$" >/dev/null 2>&1 || fail "F6 and F4 did not close the log viewer"
focus=$(xdotool getwindowfocus getwindowname 2>/dev/null || true)
[ "$focus" = "Quadrel Program         " ] || keys F6
# The viewer opens beside the main window, which keeps the keys.

# Cancel calculation chosen in the first seconds of action 3 closes it with its separator within a
# second (the run it lands in polls, or the next run's notice looks at the queue). Action 3 writes a
# separator after every size, so a separator alone does not tell that it closed; its log stopping
# does: closed means that its last line, written after the key, is a separator and that no line
# follows for 5 s (its runs in the first seconds take far less). The time to close is that line's.
log_bytes() {
  stat -c %s "$(log_file)" 2>/dev/null || echo 0
}
for delay in 1 3; do
  keys F10 Down Down Down Return  # action 3
  sleep "$delay"
  xdotool key --delay 150 F10 Down Up Up  # the menu, on Cancel calculation
  at_key=$(log_bytes)
  start=$(date +%s%N)
  xdotool key Return
  size=$at_key
  changed=$start
  now=$start
  while [ $(((now - changed) / 1000000)) -lt 5000 ] && [ $(((now - start) / 1000000)) -lt 30000 ]; do
    sleep 0.02
    now=$(date +%s%N)
    grown=$(log_bytes)
    if [ "$grown" != "$size" ]; then
      size=$grown
      changed=$now
    fi
  done
  [ $(((now - changed) / 1000000)) -ge 5000 ] ||
    fail "Cancel calculation did not close action 3: its log still grew 30 s after the key"
  [ "$size" -gt "$at_key" ] || fail "action 3 logged nothing after Cancel calculation (no closing separator)"
  tr -d '\r' <"$(log_file)" | tail -1 | grep -q -- "-------------------------------------" ||
    fail "action 3's last line after Cancel calculation is not its separator"
  took=$(((changed - start) / 1000000))
  last=$(tr -d '\r' <"$(log_file)" | grep "Cycles:" | tail -1 | sed 's/  */ /g')
  echo "gui_test: action 3 cancelled after ${delay} s closed ${took} ms after the key (last run:$last)"
  [ "$took" -le 1000 ] || fail "action 3 closed ${took} ms after Cancel calculation, not within a second"
done

keys F10 Down Up Return  # exit program
for _ in $(seq 30); do
  [ -s status.txt ] && break
  sleep 1
done
[ -s status.txt ] || fail "the program did not end after Exit program"
pid=""
status=$(cat status.txt)
[ "$status" = 118 ] || fail "exit status $status, not 118"

log=$(log_file)
python3 "$here/check_log.py" "$log" "Action 4" "Action 6:" "SquareSSA =" "Calculation cancelled" ||
  fail "the log file is not as it should be"
wine "$report" --csv "$log" >report.csv 2>report-err.txt || fail "quadrel-report.exe does not read the log"
grep -q "^4,.*,Karatsuba," report.csv || fail "quadrel-report.exe finds no Karatsuba figure of action 4"
cp "$log" "$artefacts/"

# Chooses Exit program and waits for the status 118.
exit_program() {
  keys F10 Down Up Return
  for _ in $(seq 30); do
    [ -s status.txt ] && break
    sleep 1
  done
  [ "$(cat status.txt 2>/dev/null)" = 118 ] || fail "Exit program did not end the program with status 118"
  pid=""
}

# The cycle figures of action 4 in the window against those of the same program headless, the
# smaller of two runs each. A busy host can slow one side's runs of a size by some 2x now and then
# (3 of 39 suites at ctest -j 16 beside other work), while the fault this catches costs hundreds of
# times: so a comparison over its bound gets up to two more rounds, each adding one run to both sides.
figures_match() {  # in $scratch
  python3 "$here/cycle_figures.py" --window window-*/*.LOG --headless headless-*/*.LOG
}
for round in 1 2 3 4; do
  start_window "window-$round" "$exe"
  keys F10 Down Down Down Down Return  # action 4
  wait_text "Input       14,001 bits     SSACycles:" 120
  sleep 1
  exit_program
  mkdir "$scratch/headless-$round"
  cd "$scratch/headless-$round"
  printf '114\n' | timeout 120 wine "$exe" >out.txt 2>err.txt || fail "action 4 headless did not end with status 0"
  cd "$scratch"
  [ "$round" -ge 2 ] || continue
  figures_match && break
  [ "$round" -lt 4 ] || fail "the figures in the window are not those of the headless runs"
  echo "gui_test: the figures differ after $round rounds; one more round"
done

# Started as Explorer starts a program: quadrel.exe shows its window and no console window; the
# console program shows its console window beside its own (so the list would show one).
wait_windows() {
  for _ in $(seq 60); do
    wine "$probe" windows >windows.txt 2>/dev/null || true
    [ "$(grep -c "^Quadrel|" windows.txt)" -ge "$1" ] && return
    sleep 1
  done
  fail "no $1 main windows after wine start: $(cat windows.txt)"
}
mkdir "$scratch/started-gui" "$scratch/started-cli"
cd "$scratch/started-gui"
wine start "$(winepath -w "$exe")" >/dev/null 2>&1
wait_windows 1
sleep 2
wine "$probe" windows >windows.txt
import -window root "$artefacts/8-started-from-the-desktop.png"
grep -q "^Quadrel|Quadrel Program" windows.txt || fail "wine start quadrel.exe showed no main window"
! grep -q "^WineConsoleClass|" windows.txt || fail "wine start quadrel.exe showed a console: $(cat windows.txt)"
cd "$scratch/started-cli"
wine start "$(winepath -w "$cli")" >/dev/null 2>&1
wait_windows 2
sleep 2
wine "$probe" windows >windows.txt
grep -q "^WineConsoleClass|" windows.txt || fail "wine start quadrel-cli.exe showed no console: $(cat windows.txt)"
wine "$probe" close Quadrel
for folder in started-gui started-cli; do
  cd "$scratch/$folder"
  wait_text "Logging disabled" 30
done
echo "gui_test: started from the desktop, quadrel.exe shows no console window, quadrel-cli.exe one"

# Ctrl+C (SIGINT, which Wine turns into the console's Ctrl+C event) ends a windowed run of the
# console program as closing the main window does: status 0, the log closed with its last line.
start_window second "$cli"
signal_ours INT
for _ in $(seq 30); do
  [ -s status.txt ] && break
  sleep 1
done
[ -s status.txt ] || fail "Ctrl+C did not end the program"
pid=""
[ "$(cat status.txt)" = 0 ] || fail "exit status $(cat status.txt) after Ctrl+C, not 0"
python3 "$here/check_log.py" "$(log_file)" >/dev/null || fail "the log after Ctrl+C is not as it should be"
echo "gui_test: Alt+A, menus, graying, dialog, viewer, cancel, exit (118), the figures, the starts and" \
  "Ctrl+C as they should be; screenshots in $artefacts"
