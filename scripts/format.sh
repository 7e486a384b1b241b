#!/usr/bin/env bash
# Lays out the tree's C++ with clang-format (.clang-format) and its
# TypeScript with Prettier (.prettierrc.json), one width for both.
# With --check it changes nothing and fails when a file would change.
# Both versions are fixed, so every machine lays a file out the same way:
# Debian 12's clang-format-14 (scripts/install-deps.sh) and the Prettier of
# package-lock.json (scripts/npm-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/npm-deps.sh
clang_format=clang-format-14
prettier=node_modules/.bin/prettier
mapfile -t cpp < <(git ls-files '*.cpp' '*.h' '*.c')
mapfile -t typescript < <(git ls-files '*.ts' '*.tsx')
if [[ "${1:-}" == "--check" ]]; then
  "$clang_format" --dry-run --Werror "${cpp[@]}"
  "$prettier" --check --log-level warn "${typescript[@]}"
else
  "$clang_format" -i "${cpp[@]}"
  "$prettier" --write --log-level warn "${typescript[@]}"
fi
