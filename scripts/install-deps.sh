#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any are missing.
set -euo pipefail
packages=(cmake make g++ pkg-config libsdl2-dev libgtest-dev libbenchmark-dev
          clang libclang-rt-14-dev libx11-dev xvfb xauth xdotool x11-apps imagemagick
          man-db lintian dpkg-dev devscripts file desktop-file-utils webp
          libpng-dev libjpeg-dev libwebp-dev libgif-dev libstb-dev
          emscripten chromium nodejs python3 python-matplotlib-data)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Some builds of nodejs carry npm themselves; Debian's ships it apart.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Some packages are missing. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
