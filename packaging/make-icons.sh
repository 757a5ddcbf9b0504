#!/usr/bin/env bash
# Draws the application icon from the demo's own snapshot: the default
# pictures lit from the centre, a square around the light, in the sizes of
# the hicolor icon theme.  PNGs without time stamps, so the same build gives
# the same bytes.
# usage: packaging/make-icons.sh BIN_FOLDER DATA_FOLDER OUT_FOLDER
set -euo pipefail
usage="usage: make-icons.sh BIN_FOLDER DATA_FOLDER OUT_FOLDER"
bin=$(cd "${1:?$usage}" && pwd)
data=$(cd "${2:?$usage}" && pwd)
mkdir -p "${3:?$usage}"
out=$(cd "$3" && pwd)
command -v convert >/dev/null || { echo "make-icons: ImageMagick's convert is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-icons-XXXXXX")
trap 'rm -rf "$work"' EXIT

cp "$data"/* "$work"/
cd "$work"
# The light a little above and left of the centre, over the relief's panels.
printf '280 90 0\n280 90 2\n' > light.txt
if ! env -u QUORVEL_SCALE QUORVEL_VIDEO=headless QUORVEL_MOUSE=light.txt QUORVEL_SNAPSHOT=shot.pcx \
     "$bin/quorvel" >demo.log 2>&1; then
  echo "make-icons: the demo could not make its snapshot:" >&2
  cat demo.log >&2
  exit 1
fi
for size in 16 32 48 64 128 256; do
  mkdir -p "$out/${size}x${size}"
  # Columns 40..239 and rows 0..199: the lit square, shrunk or enlarged smoothly.
  convert shot.pcx -crop 200x200+40+0 +repage -filter Lanczos -resize "${size}x${size}" \
    -strip -define png:exclude-chunk=date,time "$out/${size}x${size}/quorvel.png"
done
