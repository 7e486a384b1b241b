#!/usr/bin/env bash
# The shell's Windows code cannot be built here (no Qt for Windows): a
# syntax-only pass of its Windows-side files with the mingw-w64 cross
# compiler over this machine's Qt headers, as the updater core is checked.
# Usage: shell_syntax_check.sh QT_HEADERS_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
qt="$1"
headers="$(mktemp -d)"
trap 'rm -rf "$headers"' EXIT
# Only the header-only libraries of the host's include tree.
ln -s /usr/include/nlohmann "$headers/nlohmann"
# The platform services for Windows and every shell file with a Windows branch.
files=(
  src/shell/platform/win_platform.cpp
  src/shell/app/data_dir.cpp
  src/shell/app/desktop_notifier.cpp
  src/shell/app/single_instance.cpp
  src/shell/update/qt_install_system.cpp
  src/shell/update/install_system_win.cpp
)
for file in "${files[@]}"; do
  # Qt's headers declare their exports for a DLL build, which mingw notes as
  # attribute mismatches: not this code's concern.
  x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes \
    -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DQT_NO_EMIT \
    -I"$root/src/shell" -I"$root/src/shell/update" -I"$root/src/core" -I"$root/src/platform/win" \
    -isystem "$headers" -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" \
    -isystem "$qt/QtNetwork" -isystem "$qt/QtDBus" \
    "$root/$file"
done
echo "the shell's Windows code compiles for Windows"
