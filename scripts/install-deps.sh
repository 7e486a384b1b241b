#!/usr/bin/env bash
# Installs the Debian packages Tavrel needs to build, run and test.
# Idempotent: only missing packages are installed, so a second run takes a second.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ccache
  # the C++ formatter (scripts/format.sh)
  clang-format-14
  # the fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
  # host libraries
  libsqlite3-dev sqlite3 nlohmann-json3-dev libicu-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-webchannel-dev libqt6svg6 libgl-dev
  libx11-dev libxext-dev libxtst-dev libxfixes-dev libxcb1-dev
  # test environment: display, window manager, compositor, input, tray host,
  # browser, system-call tracing, clipboard reader, file attributes and mounts
  # (a store file that may not be changed, a read-only or full disk)
  xvfb openbox xcompmgr xdotool x11-utils tint2 dbus-x11 chromium strace xclip e2fsprogs mount
  # update signing, Windows cross builds, local cloud service
  minisign g++-mingw-w64-x86-64 wine64 postgresql
  # packages and their checks: icon sizes, the Windows installer, desktop
  # entry and AppStream validation; the colour emoji font the app draws with
  librsvg2-bin icoutils nsis desktop-file-utils appstream fonts-noto-color-emoji
)

# The web build (Vite, Vitest) needs Node.js 20.19 or newer with npm. A
# machine that has one keeps it; otherwise Debian's nodejs and npm are tried.
node_ok() {
  command -v npm >/dev/null && command -v node >/dev/null &&
    node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'
}
node_ok || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
node_ok || {
  echo "Tavrel's web build needs Node.js 20.19 or newer with npm; this machine has $(node --version 2>/dev/null || echo none)." >&2
  echo "Install a newer Node.js (for example from your distribution's backports) and run this command again." >&2
  exit 1
}
