#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any are missing.
set -euo pipefail
packages=(cmake make g++ pkg-config libsdl2-dev libgtest-dev libbenchmark-dev
          clang libx11-dev xvfb xauth xdotool x11-apps imagemagick
          man-db lintian dpkg-dev devscripts file desktop-file-utils webp
          libpng-dev libjpeg-dev libwebp-dev libgif-dev libstb-dev
          emscripten chromium nodejs python3 python-matplotlib-data)

# Prints those of the given packages that are not installed, one a line.
not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# Installs the given packages, as root or through sudo; else says how and fails.
install_packages() {
  [ $# -eq 0 ] && return 0
  echo "Installing: $*"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
  else
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo apt-get install $*" >&2
    exit 1
  fi
}

# The major version of the clang++ the fuzz build compiles with: from what
# it says of itself, else from the /usr/lib/llvm-N it is installed in.
clang_major_version() {
  local version
  version=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
  if [ -z "$version" ] && command -v clang++ >/dev/null; then
    version=$(readlink -f "$(command -v clang++)" | sed -n 's|^/usr/lib/llvm-\([0-9][0-9]*\)/.*|\1|p')
  fi
  [ -n "$version" ] && echo "$version"
}

mapfile -t missing < <(not_installed "${packages[@]}")
# Some builds of nodejs carry npm themselves; Debian's ships it apart.
command -v npm >/dev/null || missing+=(npm)
install_packages "${missing[@]}"

# The sanitizer and libFuzzer runtime of the clang now installed.
if ! major=$(clang_major_version); then
  echo "install-deps: cannot tell the version of the installed clang (neither 'clang++ --version'" >&2
  echo "  nor /usr/lib/llvm-N), so not which libclang-rt-N-dev to install." >&2
  exit 1
fi
mapfile -t missing < <(not_installed "libclang-rt-$major-dev")
install_packages "${missing[@]}"
