#!/usr/bin/env bash
# The Windows download as a user meets it:
#   tools/package/windows_test.sh <tree> [<step>]
# <tree> is the Windows build that holds the one zip `make package-windows` made from it
# (quadrel-<version>-windows-x64.zip). Its contents are listed and unpacked (cmake -E tar), README.txt
# is read, each program's PE header and imports are looked at (a windowed quadrel.exe, console
# programs beside it, no DLL but the system's), and the unpacked quadrel-cli.exe runs --version and
# a headless action 6 in a folder of its own under Wine (the Wine prefix comes from the environment,
# tools/windows/wine-env.sh). One line per check, the counts last; the status is 1 when any failed.
set -u
. "$(dirname "$0")/checks.sh"

folder=quadrel-$version-windows-x64
zips=("$tree"/quadrel-*-windows-x64.zip)
zip=${zips[0]}
check "one zip in the tree" test ${#zips[@]} = 1 -a -f "$zip"
check "zip file name $folder.zip" test "$(basename "$zip")" = "$folder.zip"

shipped="README.txt
quadrel-cli.exe
quadrel-report.exe
quadrel.exe"
listing_is() {
  local have
  have=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
  [ "$have" = "$(printf "$folder/%s\n" $shipped | sort)" ] || { echo "$have"; return 1; }
}
check "the zip lists one folder $folder with the programs and README.txt" listing_is
unpacked=$work/unpacked
check "the zip unpacks" bash -c 'mkdir -p "$1" && cd "$1" && cmake -E tar xf "$2"' - "$unpacked" "$zip"
check "the unpacked files" files_are "$unpacked/$folder" "$shipped"
check "no shipped file names the source or build tree" no_tree_paths "$unpacked"

readme=$unpacked/$folder/README.txt
readme_is_windows_text() {  # CR LF on every line, plain ASCII
  [ -z "$(grep -nv $'\r$' "$readme" | head -3)" ] || { grep -nv $'\r$' "$readme" | head -3; return 1; }
  ! LC_ALL=C grep -nq '[^ -~'$'\r'']' "$readme" || { LC_ALL=C grep -n '[^ -~'$'\r'']' "$readme" | head -3; return 1; }
}
check "README.txt: CR LF line ends, plain ASCII" readme_is_windows_text
readme_says() {
  local missing="" text
  for text in "Quadrel $version for Windows" quadrel.exe quadrel-cli.exe quadrel-report.exe MMDDhhmm.LOG \
    "Disk-logging fails" 0xC000013A "log written to"; do
    grep -qF -- "$text" "$readme" || missing="$missing '$text'"
  done
  [ -z "$missing" ] || { echo "README.txt does not say$missing"; return 1; }
}
check "README.txt: the version, what to start for what, where the log goes, the exit statuses" readme_says

objdump=x86_64-w64-mingw32-objdump
subsystem_is() {  # subsystem_is <exe> <Windows GUI|Windows CUI>
  local header
  header=$($objdump -p "$1") || return 1
  printf '%s\n' "$header" | grep -q '^Magic.*20b' || { echo "not a PE32+ file"; return 1; }
  printf '%s\n' "$header" | grep -qE "^Subsystem.*\($2\)" || { printf '%s\n' "$header" | grep '^Subsystem'; return 1; }
}
# The DLLs a program imports are all Windows' own: none of MinGW's run-time DLLs (libstdc++-6,
# libgcc_s_seh-1, libwinpthread-1) that a dynamically linked build would need beside it.
system_dlls_only() {
  local dlls foreign
  dlls=$($objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z')
  foreign=$(printf '%s\n' "$dlls" | grep -vE '^(KERNEL32|USER32|GDI32|ADVAPI32|MSVCRT|SHELL32|COMCTL32|WS2_32|BCRYPT|UCRTBASE|API-MS-WIN-[A-Z0-9-]+)\.DLL$')
  [ -n "$dlls" ] && [ -z "$foreign" ] || { echo "imports: $dlls"; return 1; }
}
check "quadrel.exe is a windowed program (GUI subsystem)" subsystem_is "$unpacked/$folder/quadrel.exe" "Windows GUI"
for exe in quadrel-cli quadrel-report; do
  check "$exe.exe is a console program" subsystem_is "$unpacked/$folder/$exe.exe" "Windows CUI"
done
for exe in quadrel quadrel-cli quadrel-report; do
  check "$exe.exe needs no DLL beside the system's" system_dlls_only "$unpacked/$folder/$exe.exe"
done

# Under Wine, from the unpacked folder: the version, and action 6 headless in a folder of its own.
cli=$unpacked/$folder/quadrel-cli.exe
check "unpacked quadrel-cli.exe --version" version_is timeout 60 wine "$cli"
check "unpacked quadrel-report.exe --version" version_is timeout 60 wine "$unpacked/$folder/quadrel-report.exe"
action6_runs() {
  mkdir -p "$work/run" && cd "$work/run" || return 1
  local status=0
  printf '116\n' | timeout 120 wine "$cli" >echo.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || { echo "exit status $status"; cat err.txt; return 1; }
  local logs=(*.LOG)
  [ ${#logs[@]} = 1 ] && [ -f "${logs[0]}" ] || { echo "log files here: ${logs[*]}"; return 1; }
  grep -q "Quadrel Program Version $version" "${logs[0]}" || { echo "no version line in the log"; return 1; }
  grep -q "SquareSSA =" echo.txt || { echo "no SSA square in the echo"; return 1; }
  tr -d '\r' <err.txt | grep -qx "quadrel: log written to ${logs[0]}" || { echo "standard error: $(cat err.txt)"; return 1; }
}
check "unpacked quadrel-cli.exe: headless action 6 in another folder" action6_runs

checks_done "Windows package tests" "${2:-}"
