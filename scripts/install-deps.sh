#!/usr/bin/env bash
# Installs what building, running and testing Lodrek needs, from Debian's packages only.
# Quick when everything is already there: apt is asked only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-l10n-tools libqt6sql6-sqlite qt6-svg-dev libqt6svg6
  libsqlite3-dev sqlite3 zlib1g-dev libzip-dev libxcb1-dev libxcb-xinput-dev
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  poppler-utils qpdf unzip fonts-dejavu-core fonts-liberation2 ccache libxml2-utils
  # a virtual X server, a small window manager and XTest: the tests that type through a real X server
  xvfb openbox libxtst-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages: ${missing[*]}" >&2
      echo "Install them as root (apt-get update && apt-get install -y ${missing[*]}), or run this again as root or with sudo available." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
