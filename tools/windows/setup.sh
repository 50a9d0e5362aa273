#!/bin/sh
# Installs what the Windows build needs from Debian's packages, when it is missing:
#   setup.sh toolchain   the MinGW-w64 cross compiler (POSIX threads)
#   setup.sh test        the cross compiler, Wine, Xvfb, xdotool, ImageMagick and m4
# Runs apt-get only when something is missing (as root, or through sudo).
set -eu

need=""
want() {  # want <command> <package>
  command -v "$1" >/dev/null 2>&1 || need="$need $2"
}
want x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
if [ "${1:-toolchain}" = test ]; then
  want wine wine
  [ -x /usr/lib/wine/wine64 ] || need="$need wine64"
  want xvfb-run xvfb
  want xdotool xdotool
  want import imagemagick
  want m4 m4  # GMP's build
fi
[ -z "$need" ] && exit 0

echo "tools/windows/setup.sh: installing$need"
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq $need >/dev/null
