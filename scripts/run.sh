#!/usr/bin/env bash
# Builds and starts the desktop app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ ! -x build/src/shell/tavrel ]; then
  echo "The desktop shell is not part of this build yet: the host core and the web client are built and tested (make test)." >&2
  exit 1
fi
exec build/src/shell/tavrel "$@"
