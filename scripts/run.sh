#!/usr/bin/env bash
# Builds and starts the desktop app.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(uname -s)" = "Linux" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tavrel is a desktop app and needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Start it from a desktop session (or under Xvfb with DISPLAY set)." >&2
  exit 1
fi
scripts/build.sh
# The web engine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
exec build/src/shell/tavrel "$@"
