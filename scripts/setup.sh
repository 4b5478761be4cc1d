#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Safe to run again; runs as root without prompts (uses sudo when not root).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libx11-dev
  tinyproxy-bin
  dbus-daemon  # a private session bus for the notification tests (dbus-run-session)
  fonts-dejavu-core
  libhunspell-dev hunspell-fr  # spell checking of the input lines, and its French dictionary
  qt6-translations-l10n  # Qt's own texts (a line's standard menu, ...) in French
  clang libclang-rt-14-dev  # the fuzz targets (libFuzzer)
  desktop-file-utils appstream dpkg-dev file  # the desktop entry and metadata checks; the Debian package
)
# The run command shows the client on an X display; these give one when none is set.
if [ "${1:-}" = "--run" ]; then
  packages+=(xvfb)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
