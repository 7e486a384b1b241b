#!/usr/bin/env bash
# Installs the npm packages from the committed lock file, once per lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=node_modules/.tavrel-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then exit 0; fi
npm ci --no-audit --no-fund
cp package-lock.json "$stamp"
