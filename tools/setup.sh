#!/bin/sh
# Installs from Debian's packages what a build or test step needs, when it is missing. Every step of
# `make test`, `make test-windows`, `make fuzz` and `make package` that needs more than the stock
# machine asks this one script, by group:
#   setup.sh windows-toolchain   the MinGW-w64 cross compiler (POSIX threads)
#   setup.sh windows-test        the cross compiler, Wine, Xvfb, xdotool, ImageMagick and m4 (GMP's build)
#   setup.sh emulator            qemu-user, to run the portable build on a processor without ADX and BMI2
#   setup.sh fuzz                clang with its sanitizer and libFuzzer run-time
#   setup.sh package             dpkg-dev (dpkg-shlibdeps, dpkg-deb) and groff (the manual pages' lint)
# Several groups may be named at once. apt-get runs only when something is missing (as root, or
# through sudo without a password). Exit status 0 when everything is there afterwards; 1 with one line
# on standard error when something is missing and cannot be installed (no root, no sudo, apt failed).
set -eu

need=""
want() {  # want <command or absolute path> <package>
  case $1 in
    /*) [ -e "$1" ] || need="$need $2" ;;
    *) command -v "$1" >/dev/null 2>&1 || need="$need $2" ;;
  esac
}
recommends=""  # groups whose packages are installed without their recommendations
for group in "$@"; do
  case $group in
    windows-toolchain)
      want x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix ;;
    windows-test)
      want x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
      want wine wine
      want /usr/lib/wine/wine64 wine64
      want xvfb-run xvfb
      want xdotool xdotool
      want import imagemagick
      want m4 m4 ;;
    emulator)
      want qemu-x86_64 qemu-user
      recommends="--no-install-recommends" ;;
    fuzz)
      want clang clang
      # libFuzzer and the sanitizer run-time are only a recommendation of clang
      want /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a libclang-rt-14-dev ;;
    package)
      want dpkg-shlibdeps dpkg-dev
      want groff groff-base ;;
    *)
      echo "tools/setup.sh: unknown group '$group'" >&2
      exit 64 ;;
  esac
done
[ -z "$need" ] && exit 0

if [ "$(id -u)" = 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo="sudo -n"
else
  echo "tools/setup.sh: missing$need, and installing needs root (or sudo without a password)" >&2
  exit 1
fi
echo "tools/setup.sh: installing$need"
export DEBIAN_FRONTEND=noninteractive
# Parallel steps may ask at once: wait for dpkg's lock instead of failing.
lock="-o DPkg::Lock::Timeout=600"
# shellcheck disable=SC2086
if ! { $sudo apt-get $lock update -qq && $sudo apt-get $lock install -y -qq $recommends $need >/dev/null; }; then
  echo "tools/setup.sh: apt-get could not install$need" >&2
  exit 1
fi
