#!/usr/bin/env bash
# Cross-compiles tests/win with mingw-w64 and runs each test program under
# Wine on a fresh Xvfb display, in a fresh Wine prefix. Xvfb and the prefix's
# wineserver are stopped by PID / by prefix on exit, also on failure.
#   run-under-wine.sh SOURCE_ROOT BUILD_DIR
set -euo pipefail
root=$1 build=$2
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}

cmake -S "$root/tests/win" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$build"

xvfb_pid="" prefix="" display_file=""
cleanup() {
  if [ -n "$prefix" ]; then WINEPREFIX="$prefix" "$WINESERVER" -k 2>/dev/null || true; rm -rf "$prefix"; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  [ -n "$display_file" ] && rm -f "$display_file"
  true
}
trap cleanup EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }

prefix=$(mktemp -d)
export DISPLAY=":$(head -n1 "$display_file")" WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
for program in "$build"/*_test.exe; do
  "$WINE" "$program" || { echo "$(basename "$program") failed" >&2; status=1; }
done
exit $status
