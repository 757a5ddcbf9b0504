#!/usr/bin/env bash
# Makes the README's pictures with the programs' own snapshots (headless):
# the demo with the light at two places, the generator's table screen and
# the toolkit's font example.  PCX snapshots become PNGs twice the size,
# pixels kept crisp.
# usage: scripts/screenshots.sh BIN_FOLDER OUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?usage: screenshots.sh BIN_FOLDER OUT_FOLDER}" && pwd)
mkdir -p "${2:?usage: screenshots.sh BIN_FOLDER OUT_FOLDER}"
out=$(cd "$2" && pwd)
command -v convert >/dev/null || { echo "screenshots: ImageMagick's convert is missing (make deps)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$here/prepare-run.sh" "$bin" "$work" >/dev/null
cd "$work"
export QUORVEL_VIDEO=headless
unset QUORVEL_MOUSE QUORVEL_SCALE

QUORVEL_SNAPSHOT=harnex-table.pcx "$bin/harnex" vf2.pcx </dev/null >/dev/null
# Mouse scripts in driver units (x 0..639): the light ends where the right button is pressed.
printf '320 100 0\n150 55 0\n150 55 2\n' > left.txt
printf '320 100 0\n470 150 0\n470 150 2\n' > right.txt
QUORVEL_MOUSE=left.txt QUORVEL_SNAPSHOT=demo-light-left.pcx "$bin/quorvel" >/dev/null
QUORVEL_MOUSE=right.txt QUORVEL_SNAPSHOT=demo-light-right.pcx "$bin/quorvel" >/dev/null
"$bin/font_example" font-example.pcx

for name in demo-light-left demo-light-right harnex-table font-example; do
  # No time stamps in the files, so an unchanged picture gives the same bytes.
  convert "$name.pcx" -scale 200% -strip -define png:exclude-chunk=date,time "$out/$name.png"
  echo "screenshots: $out/$name.png"
done
