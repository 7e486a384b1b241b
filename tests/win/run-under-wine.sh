#!/usr/bin/env bash
# Runs one Windows test executable under Wine on a private Xvfb display with
# a throw-away Wine prefix; everything started here is stopped by its PID.
set -euo pipefail
exe="$1"
shift
wine="${TAVREL_WINE:-/usr/lib/wine/wine64}"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix"
# Wine makes its server's socket directory under $TMPDIR: in here, it goes with the rest.
export TMPDIR="$work"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$wine" "$exe" "$@"
