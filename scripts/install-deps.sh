#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need.
# Idempotent: packages already present are left alone.
set -euo pipefail
PKGS=(g++ make cmake ninja-build pkg-config juce-modules-source duktape-dev
      libpolyclipping-dev libdxflib-dev libusb-1.0-0-dev libhidapi-dev libudev-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
      libgl1-mesa-dri libgl-dev libboost-dev nettle-dev zlib1g-dev locales ccache imagemagick x11-utils
      fonts-inconsolata ieee-data groff xdotool)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Number formatting is tested under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
