#!/usr/bin/env bash
# The Debian package, built in a folder of its own for the prefix /usr, so
# it never touches the install records of a build someone ran
# `make install` from.  Prints the package's path.
# usage: scripts/build-deb.sh BUILD_FOLDER [JOBS]
set -euo pipefail
folder=${1:?usage: build-deb.sh BUILD_FOLDER [JOBS]}
jobs=${2:-$(nproc)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$folder"
log="$folder/build-deb.log"
# RelWithDebInfo is -O2 -g, as dpkg-buildflags has it; the hardening flags
# come from dpkg-buildflags too (CMakeLists.txt).
if ! { cmake -S "$source_dir" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
         -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF -DQUORVEL_SANITIZE=OFF -DQUORVEL_TSAN=OFF \
         -DQUORVEL_HARDENING=ON &&
       cmake --build "$folder" -j "$jobs" &&
       rm -f "$folder"/*.deb &&
       (cd "$folder" && cpack -G DEB); } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "build-deb: the package build failed; the whole log is in $log" >&2
  exit 1
fi
ls "$(cd "$folder" && pwd)"/*.deb
