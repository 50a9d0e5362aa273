# Sourced by the package tests (tools/package/test.sh, windows_test.sh) after their own `set -u`;
# $1 is the tree the package was made in. Sets root, tree, version (the project's, from the tree's
# cache) and work (a temporary folder, removed at the end), and gives each test script:
#   check <what> <command...>   runs one check: one line "ok" or "FAILED" with what it said, counted
#   checks_done <name> [<step>] the last line with the counts, which also go to make test's sum as
#                               <step>'s line ($QUADREL_TEST_COUNTS, tools/test_counts.sh); the
#                               status is 1 when any check failed
# and the checks that both packages share (files_are, no_tree_paths, version_is).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tree=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/quadrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok      $what"
  else
    failed=$((failed + 1))
    echo "FAILED  $what"
    sed 's/^/        /' "$work/out" | head -20
  fi
}

checks_done() {
  echo "$1: $passed passed, $failed failed"
  if [ -n "${2:-}" ] && [ -n "${QUADREL_TEST_COUNTS:-}" ]; then
    mkdir -p "$(dirname "$QUADREL_TEST_COUNTS")"
    echo "$2 $passed $failed" >>"$QUADREL_TEST_COUNTS"
  fi
  [ "$failed" = 0 ]
}

files_are() {  # files_are <dir> <expected file list, one a line>
  local have
  have=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
  [ "$have" = "$(printf '%s\n' "$2" | sort)" ] || { diff <(printf '%s\n' "$2" | sort) <(printf '%s\n' "$have"); return 1; }
}

# No installed file carries a path of the source or the build tree.
no_tree_paths() {  # no_tree_paths <dir>
  local hits
  hits=$(grep -rlF -e "$tree" -e "$root" "$1")
  [ -z "$hits" ] || { echo "paths of the tree in: $hits"; return 1; }
}

# <command> --version prints the project's version (a CR before the line end allowed), status 0.
version_is() {  # version_is <command...>
  local out
  out=$("$@" --version | tr -d '\r') || return 1
  case $out in *" $version") ;; *) echo "$* --version: $out"; return 1 ;; esac
}
