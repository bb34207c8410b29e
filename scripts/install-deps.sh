#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Pirox. Does nothing when all are there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libgl1-mesa-dri qt6-translations-l10n
    libpcre2-dev libsodium-dev zlib1g-dev libjpeg-dev gettext libfftw3-dev libcminpack-dev
    libgsl-dev libmuparser-dev
    libftdi1-dev libusb-1.0-0-dev libudev-dev libxcb1-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libavdevice-dev libavfilter-dev
    xvfb xauth poppler-utils openbox x11-utils xdotool
    clang libclang-rt-14-dev lld python3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
