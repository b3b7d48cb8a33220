#!/usr/bin/env bash
# Installs every Debian package the project needs (with --web, also those of the
# browser build). Safe to run again: when all packages are present it does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  libpugixml-dev nlohmann-json3-dev libstb-dev libfmt-dev
  fonts-dejavu-core
  xvfb xauth
  librsvg2-bin dpkg-dev desktop-file-utils appstream groff-base
  python3
)
# ./setup.sh --web: also what the browser build and its test need.
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium)
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
