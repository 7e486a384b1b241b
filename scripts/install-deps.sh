#!/usr/bin/env bash
# Installs the Debian packages Tavrel needs to build, run and test.
# Idempotent: only missing packages are installed, so a second run takes a second.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # host libraries
  libsqlite3-dev sqlite3 nlohmann-json3-dev libicu-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-webchannel-dev libqt6svg6 libgl-dev
  libx11-dev libxext-dev libxtst-dev libxfixes-dev libxcb1-dev
  # web client
  nodejs
  # test environment: display, window manager, compositor, input, tray host, browser
  xvfb openbox xcompmgr xdotool x11-utils tint2 dbus-x11 chromium
  # update signing, Windows cross builds, local cloud service
  minisign g++-mingw-w64-x86-64 wine64 postgresql
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
