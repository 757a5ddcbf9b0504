#!/usr/bin/env bash
# Installs the Debian packages one make command needs, those missing only.
# Each tier is what its command needs and no more: `make run` gets a
# compiler and the libraries the programs link, `make test` everything.
# usage: scripts/install-deps.sh [TIER]   (run build deb web bench fuzz screenshots test;
#        without one, test: every package any command needs)
set -euo pipefail

# The groups of packages, each with what it is for.  The sizes in the tier
# lines below are apt's figures on a fresh Debian 12 (debootstrap minbase).
declare -A group_packages group_purpose
group_packages[compile]="g++ cmake make pkg-config dpkg-dev"
group_purpose[compile]="the compiler, CMake, make, pkg-config and dpkg-buildflags, whose hardening flags every build uses"
group_packages[window]="libsdl2-dev libx11-dev"
group_purpose[window]="SDL2 and Xlib, which the window module links"
group_packages[images]="libpng-dev libjpeg-dev libwebp-dev libgif-dev libstb-dev"
group_purpose[images]="libpng, libjpeg, libwebp, giflib and stb_image_resize, which quorvel-import reads and scales photos with"
group_packages[magick]="imagemagick"
group_purpose[magick]="ImageMagick, which the picture scripts, the importer's measurement and the tests scale and compare pictures with"
group_packages[package]="file"
group_purpose[package]="file, which CPack's library dependency scan of the Debian package runs"
group_packages[browser]="emscripten nodejs python3 debian-archive-keyring"
group_purpose[browser]="emscripten (with Node.js for its optimiser) for the page, python3 for make web-serve, Debian's archive keys to check the giflib source the page's GIF recorder is compiled from"
group_packages[pictures]="python-matplotlib-data python3-skimage"
group_purpose[pictures]="the photos (matplotlib's and scikit-image's sample data) the importer's pictures and measurements start from"
group_packages[bench]="libbenchmark-dev python-matplotlib-data"
group_purpose[bench]="Google Benchmark, and the photo the importer's measurement converts"
group_packages[clang]="clang CLANG_RUNTIME"
group_purpose[clang]="clang with its sanitizer and libFuzzer runtime"
group_packages[tests]="libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps man-db lintian devscripts
                       file desktop-file-utils python-matplotlib-data chromium npm"
group_purpose[tests]="GoogleTest and Google Benchmark; Xvfb, xauth, xdotool and x11-apps for the window tests;
    man-db, lintian, devscripts (hardening-check), file and desktop-file-utils for the checks of the files
    and the package; a photo for the importer; Chromium and npm (Playwright) for the browser test"

group_packages[engine_data]="freedoom"
group_purpose[engine_data]="Freedoom's game data (16 MB), whose palette and light table the engine-table tests reproduce"

declare -A tier_groups tier_summary
tier_groups[run]="compile window images"
tier_summary[run]="compiler, CMake, SDL2, image libraries; about 160 MB to download, 645 MB on disk"
tier_groups[build]="compile window images"
tier_summary[build]="make run's packages: the icons are drawn by the build itself"
tier_groups[deb]="compile window images package"
tier_summary[deb]="make run's packages and file; about 1 MB more"
tier_groups[web]="compile window images browser"
tier_summary[web]="make run's packages and emscripten, Node.js, python3; about 340 MB to download, 1.8 GB on disk"
tier_groups[bench]="compile window images magick bench"
tier_summary[bench]="make run's packages, ImageMagick, Google Benchmark and a photo"
tier_groups[fuzz]="compile window images clang"
tier_summary[fuzz]="make run's packages, clang and its fuzzer runtime"
tier_groups[screenshots]="compile window images magick pictures"
tier_summary[screenshots]="make run's packages, ImageMagick and a photo"
tier_groups[test]="compile window images magick package browser clang tests engine_data"
tier_summary[test]="every tool the tests use, the browser and clang's sanitizers included; about 560 MB to download, 2.7 GB on disk"

tier=${1:-test}
if [ -z "${tier_groups[$tier]:-}" ]; then
  echo "usage: scripts/install-deps.sh TIER, where TIER is one of: run build deb web bench fuzz screenshots test" >&2
  exit 2
fi

# The sanitizer and libFuzzer runtime matches clang's major version: that
# of the clang++ installed, else of the clang package apt would install
# (known only once apt has package lists).  Prints nothing when neither says.
clang_runtime() {
  local version=""
  if command -v clang++ >/dev/null; then
    version=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n 1)
    [ -n "$version" ] || version=$(readlink -f "$(command -v clang++)" | sed -n 's|^/usr/lib/llvm-\([0-9][0-9]*\)/.*|\1|p')
  fi
  [ -n "$version" ] || version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  [ -z "$version" ] || echo "libclang-rt-$version-dev"
}

# Every package of the tier, once each, in the order of its groups.
tier_packages() {
  local group package
  declare -A seen=()
  for group in ${tier_groups[$tier]}; do
    for package in ${group_packages[$group]}; do
      [ -n "${seen[$package]:-}" ] && continue
      seen[$package]=1
      echo "$package"
    done
  done
}

# The tier's packages by purpose, for a system this script cannot install on.
describe_tier() {
  local group packages
  for group in ${tier_groups[$tier]}; do
    # shellcheck disable=SC2086 # split on purpose: one line, single spaces
    packages=$(echo ${group_packages[$group]})
    echo "  - ${group_purpose[$group]}:" >&2
    echo "      ${packages/CLANG_RUNTIME/libclang-rt-N-dev (N: the major version of clang)}" >&2
  done
}

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "install-deps: this script installs with apt and dpkg, which this system lacks; it needs Debian" >&2
  echo "  (Debian 12 is what it is tested on) or another apt-based system. make $tier needs:" >&2
  describe_tier
  echo "  Install their equivalents with your system's package manager, then run make with SKIP_DEPS=1." >&2
  exit 1
fi

# Whether a package is installed (npm counts as there when the installed
# Node.js carries its own).
installed() {
  [ "$1" = npm ] && command -v npm >/dev/null && return 0
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The tier's missing packages; clang's runtime stays CLANG_RUNTIME until
# apt can say which it is.
missing=()
runtime_unknown=""
while read -r package; do
  if [ "$package" = CLANG_RUNTIME ]; then
    package=$(clang_runtime)
    [ -n "$package" ] || { runtime_unknown=1; continue; }
  fi
  installed "$package" || missing+=("$package")
done < <(tier_packages)
[ ${#missing[@]} -eq 0 ] && [ -z "$runtime_unknown" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: make $tier needs packages this system lacks (${tier_summary[$tier]} on a fresh Debian 12)." >&2
  echo "  Installing them needs root; as root, or with sudo, run:" >&2
  if [ -n "$runtime_unknown" ]; then
    echo "  sudo apt-get update && sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "  and then make $tier again, which names clang's sanitizer runtime (libclang-rt-N-dev) once apt knows N." >&2
  else
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  fi
  exit 1
fi

if ! "${as_root[@]}" apt-get update -qq; then
  echo "install-deps: apt-get update failed (its message is above): check the network and /etc/apt/sources.list." >&2
  exit 1
fi
if [ -n "$runtime_unknown" ]; then
  if ! runtime=$(clang_runtime) || [ -z "$runtime" ]; then
    echo "install-deps: apt knows no package clang, so not which libclang-rt-N-dev the sanitizer builds need;" >&2
    echo "  check /etc/apt/sources.list names Debian's main archive." >&2
    exit 1
  fi
  installed "$runtime" || missing+=("$runtime")
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing for make $tier (${tier_summary[$tier]} on a fresh Debian 12): ${missing[*]}"
# apt's own figures for this system, before it installs.
"${as_root[@]}" apt-get install --assume-no --no-install-recommends "${missing[@]}" 2>/dev/null |
  sed -n 's/^\(Need to get .*\|After this operation, .*\)/  apt: \1/p' || true
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  echo "install-deps: apt-get could not install ${missing[*]} (its message is above)." >&2
  exit 1
fi
