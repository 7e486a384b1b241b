#!/usr/bin/env bash
# The updater core must compile for Windows too (the installer launch, wide
# temp paths): a syntax-only pass with the mingw-w64 cross compiler.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
headers="$(mktemp -d)"
trap 'rm -rf "$headers"' EXIT
# Only the header-only and portable libraries, never the host's C library headers.
ln -s /usr/include/nlohmann "$headers/nlohmann"
ln -s /usr/include/sodium "$headers/sodium"
ln -s /usr/include/sodium.h "$headers/sodium.h"
for source in "$root"/src/core/updater/*.cpp; do
  x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
    -I"$root/src/core" -isystem "$headers" "$source"
done
echo "updater core compiles for Windows"
