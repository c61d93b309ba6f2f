#!/usr/bin/env bash
# The Windows x64 module, cross-built with mingw-w64.
#   scripts/windows.sh package   installs what is missing, builds, and assembles the folder and
#                                zip for users under out/windows/
#   scripts/windows.sh test      builds, then runs the Windows tests under wine (needs the Linux
#                                build in $BUILD for the expectations)
set -euo pipefail
cd "$(dirname "$0")/.."

action=${1:-package}
build=${WINDOWS_BUILD:-build-windows}
linux_build=${BUILD:-build}
jobs=${JOBS:-2}

install_missing() {
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < deps/apt-packages-windows.txt
  if ((${#missing[@]})); then
    echo "windows: installing ${missing[*]}"
    local sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure() {
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
        -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF \
        -DORV_LINUX_BUILD_DIR="$(realpath -m "$linux_build")" >/dev/null
}

package() {
  packaging/windows/package.sh "$build" out/windows
}

run_tests() {
  local scratch status=0 started=$SECONDS
  scratch=$(mktemp -d)
  # A fresh wine prefix and an empty home for the run, so that no logo or font of this machine's
  # user reaches either module.
  mkdir -p "$scratch/home"
  HOME=$scratch/home WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a -s "-screen 0 640x480x24" "$0" under-display || status=$?
  rm -rf "$scratch"
  echo "windows: tests under wine took $((SECONDS - started)) s"
  return $status
}

# Inside the virtual display: one prefix and one wine server for all tests.
under_display() {
  local wine64 wineserver status=0
  wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  "$wine64" wineboot -i >/dev/null 2>&1
  # The Windows font folder holds what the Linux module scans, so both list the same fonts.
  rm -rf "$WINEPREFIX/drive_c/windows/Fonts"
  ln -s /usr/share/fonts "$WINEPREFIX/drive_c/windows/Fonts"
  (cd "$build" && ctest --output-on-failure) || status=$?
  "$wineserver" -k || true
  "$wineserver" -w || true
  return $status
}

case "$action" in
  under-display) under_display; exit ;;
esac
install_missing
configure
case "$action" in
  package) cmake --build "$build" -j "$jobs" --target OrvSablorne && package ;;
  test) cmake --build "$build" -j "$jobs" && run_tests ;;
  *) echo "usage: scripts/windows.sh package|test" >&2; exit 2 ;;
esac
