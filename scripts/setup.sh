#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quick when all is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build clang-format
  libtsan2  # ThreadSanitizer's run-time, for scripts/test.sh's third round
  tcl8.6-dev tk8.6-dev tk8.6
  libcurl4-openssl-dev libssl-dev openssl
  nlohmann-json3-dev libsimdjson-dev libicu-dev
  libpng-dev
  libgtest-dev libgmock-dev
  libcpp-httplib-dev
  xvfb xauth x11-utils imagemagick
  fonts-noto-color-emoji
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
