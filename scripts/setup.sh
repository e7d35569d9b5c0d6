#!/usr/bin/env bash
# Installs the Debian packages that building and testing Mirl Depthmaker need,
# only those that are missing. Safe to run again; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libncurses-dev libsdl2-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  tmux xvfb xauth x11-apps x11-utils xdotool
  netpbm ghostscript time procps
  libpng-dev zlib1g-dev libisal-dev libsixel-dev libsixel-bin xterm kitty
  libtinyobjloader-dev libtinygltf-dev nlohmann-json3-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev
  fonts-dejavu-core
  libgif-dev libwebp-dev libavcodec-dev libavformat-dev libavutil-dev
  ffmpeg giflib-tools webp
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
