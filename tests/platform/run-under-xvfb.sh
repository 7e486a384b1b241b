#!/usr/bin/env bash
# Runs a command on a fresh Xvfb display with openbox as window manager.
# Both are stopped by PID on exit, also when the command fails.
set -euo pipefail
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "${display_file:-}" ] && rm -f "$display_file"
  true
}
trap cleanup EXIT

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
wm_ready=""
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm_ready=1; break; }
  sleep 0.1
done
[ -n "$wm_ready" ] || { echo "openbox did not start" >&2; exit 1; }

"$@"
