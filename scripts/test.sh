#!/usr/bin/env bash
# Runs every test: the host core (GoogleTest), the platform backends, the web
# client's suites and the end-to-end suites, all through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd build
ctest --output-on-failure --timeout 1200 -j2 "$@"
