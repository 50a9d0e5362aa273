#!/usr/bin/env bash
# The installed program, its manual pages and its Debian package, as a user meets them:
#   tools/package/test.sh <tree> [<step>]
# <tree> is a configured and built tree (quadrel, quadrel-report and the manual pages in it) that
# holds the one package `make package` made from it (quadrel_<version>_<arch>.deb). The programs
# are installed into a temporary prefix (and under DESTDIR), the package is listed and unpacked
# with dpkg-deb (never dpkg -i, which would change the machine), and each copy runs --version and a
# headless action 6 from a directory of its own. One line per check, the counts last (with a step
# name also in make test's sum; tools/package/checks.sh); the status is 1 when any check failed.
set -u
. "$(dirname "$0")/checks.sh"

# --- helpers, each a check of its own ---------------------------------------------------------

# The lines a man page lint prints are its warnings: there must be none.
lint_clean() {
  local warnings
  warnings=$(groff -ww -z -man "$1" 2>&1) || return 1
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

# Every option the program's --help names appears, as a word, in its rendered manual page.
options_in_page() {  # options_in_page <program> <page>
  local help text opt missing=""
  help=$("$1" --help) || { echo "$1 --help failed"; return 1; }
  text=$(groff -man -Tascii -P-cbou "$2" 2>/dev/null)
  local options
  options=$( {
    printf '%s\n' "$help" | grep -oE '(^|[][[:space:],|])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[^-]*//'
    printf '%s\n' "$help" | grep -qE '^[[:space:]]+--([[:space:]]|$)' && echo '--'
  } | sort -u)
  [ -n "$options" ] || { echo "no option found in $1 --help"; return 1; }
  for opt in $options; do
    printf '%s\n' "$text" | grep -qE -- "(^|[^A-Za-z0-9-])${opt}([^A-Za-z0-9-]|\$)" || missing="$missing $opt"
  done
  [ -z "$missing" ] || { echo "options of --help missing from $2:$missing"; return 1; }
}

# Every exit status that --help lists (the lines "  <status>  <text>" after its "Exit status:") is
# a tagged paragraph of the page's EXIT STATUS.
statuses_in_page() {  # statuses_in_page <program> <page>
  local codes code section missing=""
  codes=$("$1" --help | sed -n '/Exit status:$/,$p' | sed -n 's/^  \([^ ]\+\)  .*/\1/p')
  [ -n "$codes" ] || { echo "no exit status in $1 --help"; return 1; }
  section=$(groff -man -Tascii -P-cbou "$2" 2>/dev/null | sed -n '/^EXIT STATUS/,/^[A-Z]/p')
  for code in $codes; do
    printf '%s\n' "$section" | grep -qE "^ {7}${code//+/\\+}( |\$)" || missing="$missing $code"
  done
  [ -z "$missing" ] || { echo "exit statuses of --help missing from $2:$missing"; return 1; }
}

# The page's title line carries the project's version.
page_version() {  # page_version <page, plain or gzip>
  local th
  th=$(zcat -f "$1" | grep -m1 '^\.TH ')
  case $th in *"\"Quadrel $version\""*) ;; *) echo "title line: $th"; return 1 ;; esac
}

report_help() {
  "$1" --help | head -1 | grep -q '^Usage: quadrel-report'
}

# Headless action 6 from an empty directory of its own: status 0, the log file written there with
# the version line and its last line, and the classic square equal to the SSA square.
action6_runs() {  # action6_runs <program> <directory>
  mkdir -p "$2" && cd "$2" || return 1
  local status=0
  printf '116\n' | "$1" >echo.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || { echo "exit status $status"; cat err.txt; return 1; }
  local logs=(*.LOG)
  [ ${#logs[@]} = 1 ] && [ -f "${logs[0]}" ] || { echo "log files here: ${logs[*]}"; return 1; }
  grep -q "Quadrel Program Version $version" "${logs[0]}" || { echo "no version line in the log"; return 1; }
  [ "$(cat err.txt)" = "quadrel: log written to ${logs[0]}" ] || { echo "standard error: $(cat err.txt)"; return 1; }
  [ "$(tail -1 "${logs[0]}" | tr -d '\r' | cut -c10- | sed 's/ *$//')" = "Logging disabled" ] ||
    { echo "last line: $(tail -1 "${logs[0]}")"; return 1; }
  local classic ssa
  classic=$(sed -n '/SquareClassic =/,/-----/p' echo.txt | grep -v -- '-----' | tr -dc '0-9')
  ssa=$(sed -n '/SquareSSA =/,/-----/p' echo.txt | grep -v -- '-----' | tr -dc '0-9')
  [ -n "$classic" ] && [ "$classic" = "$ssa" ] || { echo "SquareClassic $classic, SquareSSA $ssa"; return 1; }
}

# --- the manual pages -------------------------------------------------------------------------
for page in quadrel quadrel-report; do
  check "manual page $page.1 lints clean (groff -ww -z -man)" lint_clean "$tree/man/$page.1"
  check "every option of $page --help is in $page.1" options_in_page "$tree/$page" "$tree/man/$page.1"
  check "$page.1 carries version $version" page_version "$tree/man/$page.1"
done
for page in quadrel quadrel-report; do
  check "every exit status of $page --help is in $page.1" statuses_in_page "$tree/$page" "$tree/man/$page.1"
done

# --- make install -----------------------------------------------------------------------------
installed="bin/quadrel
bin/quadrel-report
share/doc/quadrel/README.md
share/doc/quadrel/docs/cycle-report-example.svg
share/man/man1/quadrel-report.1
share/man/man1/quadrel.1"
prefix=$work/prefix
check "cmake --install into a prefix" cmake --install "$tree" --prefix "$prefix"
check "the prefix holds the installed files" files_are "$prefix" "$installed"
check "no installed file names the source or build tree" no_tree_paths "$prefix"
check "installed quadrel --version" version_is "$prefix/bin/quadrel"
check "installed quadrel-report --version" version_is "$prefix/bin/quadrel-report"
check "installed quadrel-report --help" report_help "$prefix/bin/quadrel-report"
check "installed quadrel: headless action 6 in another directory" action6_runs "$prefix/bin/quadrel" "$work/run-installed"
check "DESTDIR stages the prefix below it" \
  env DESTDIR="$work/stage" cmake --install "$tree" --prefix /opt/quadrel
check "DESTDIR: the staged files" files_are "$work/stage/opt/quadrel" "$installed"
make_install() {  # make install passes PREFIX and DESTDIR on to cmake --install
  make -n -s -C "$root" install PREFIX=/opt/q DESTDIR=/stage | grep -qx 'DESTDIR="/stage" cmake --install build --prefix "/opt/q"'
}
check "make install PREFIX=... DESTDIR=..." make_install

# --- the Debian package -----------------------------------------------------------------------
arch=$(dpkg --print-architecture)
debs=("$tree"/quadrel_*.deb)
deb=${debs[0]}
check "one package in the tree" test ${#debs[@]} = 1 -a -f "$deb"
field() { dpkg-deb --field "$deb" "$1"; }
check "package file name quadrel_${version}_$arch.deb" test "$(basename "$deb")" = "quadrel_${version}_$arch.deb"
check "dpkg-deb --info reads it" dpkg-deb --info "$deb"
check "Package: quadrel" test "$(field Package)" = quadrel
check "Version: $version (a Debian revision on top allowed)" \
  bash -c 'case $1 in "$2"|"$2"-*) ;; *) echo "$1"; exit 1 ;; esac' - "$(field Version)" "$version"
check "Architecture: $arch" test "$(field Architecture)" = "$arch"
check "Maintainer is an address" bash -c '[[ $1 =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || { echo "$1"; exit 1; }' - "$(field Maintainer)"
depends_on() { field Depends | tr ',' '\n' | grep -qE "^ *$1( |$)" || { field Depends; return 1; }; }
check "Depends on libncursesw6 (dpkg-shlibdeps)" depends_on libncursesw6
check "Depends on libc6" depends_on libc6
check "Depends on libstdc++6" depends_on 'libstdc\+\+6'
check "Description says it is the portable build" bash -c 'dpkg-deb --field "$1" Description | grep -q "portable build"' - "$deb"
packaged="usr/bin/quadrel
usr/bin/quadrel-report
usr/share/doc/quadrel/README.md
usr/share/doc/quadrel/docs/cycle-report-example.svg
usr/share/man/man1/quadrel-report.1.gz
usr/share/man/man1/quadrel.1.gz"
contents_are() {
  local have
  have=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
  [ "$have" = "$(printf '%s\n' "$packaged" | sort)" ] || { diff <(printf '%s\n' "$packaged" | sort) <(printf '%s\n' "$have"); return 1; }
}
check "dpkg-deb --contents: the files" contents_are
unpacked=$work/unpacked
check "dpkg-deb -x unpacks it" dpkg-deb -x "$deb" "$unpacked"
check "the unpacked files" files_are "$unpacked" "$packaged"
check "no packaged file names the source or build tree" no_tree_paths "$unpacked"
for page in quadrel quadrel-report; do
  check "packaged $page.1.gz is whole and carries version $version" \
    bash -c 'gzip -t "$1" && zcat "$1" | grep -q "^\.TH .*\"Quadrel $2\""' - "$unpacked/usr/share/man/man1/$page.1.gz" "$version"
done
check "unpacked quadrel --version" version_is "$unpacked/usr/bin/quadrel"
check "unpacked quadrel-report --version" version_is "$unpacked/usr/bin/quadrel-report"
check "unpacked quadrel: headless action 6 in another directory" action6_runs "$unpacked/usr/bin/quadrel" "$work/run-unpacked"

checks_done "package tests" "${2:-}"
