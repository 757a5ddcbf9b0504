#!/usr/bin/env bash
# Makes the README's pictures with the programs' own snapshots (headless):
# the demo with the light at two places, the generator's table screen and
# the toolkit's font example, and one loop of the light path as a looping
# GIF the demo records itself (QUORVEL_RECORD=NAME.gif): 320 x 240, its
# frames exactly the demo's, no other program in that chain.  PCX
# pictures become PNGs of 960 x 720: 4:3, as the programs' window shows
# them, pixels kept crisp.
# usage: scripts/screenshots.sh BIN_FOLDER OUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?usage: screenshots.sh BIN_FOLDER OUT_FOLDER}" && pwd)
mkdir -p "${2:?usage: screenshots.sh BIN_FOLDER OUT_FOLDER}"
out=$(cd "$2" && pwd)
command -v convert >/dev/null || { echo "screenshots: ImageMagick's convert is missing (make deps)" >&2; exit 1; }
source "$here/shown-4x3.bash"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$here/prepare-run.sh" "$bin" "$work" >/dev/null
cd "$work"
export QUORVEL_VIDEO=headless
unset QUORVEL_MOUSE QUORVEL_SCALE QUORVEL_SNAPSHOT QUORVEL_RECORD QUORVEL_RECORD_ASPECT QUORVEL_RECORD_LOOP QUORVEL_LIGHT QUORVEL_LIGHT_IDLE

QUORVEL_SNAPSHOT=harnex-table.pcx "$bin/harnex" vf2.pcx </dev/null >/dev/null
# Mouse scripts in driver units (x 0..639): the light ends where the right button is pressed.
printf '320 100 0\n150 55 0\n150 55 2\n' > left.txt
printf '320 100 0\n470 150 0\n470 150 2\n' > right.txt
QUORVEL_MOUSE=left.txt QUORVEL_SNAPSHOT=demo-light-left.pcx "$bin/quorvel" >/dev/null
QUORVEL_MOUSE=right.txt QUORVEL_SNAPSHOT=demo-light-right.pcx "$bin/quorvel" >/dev/null
"$bin/font_example" font-example.pcx

# The light path's one loop, recorded by the demo as it draws it; the run
# ends by itself after the loop, and the GIF plays round without a seam.
QUORVEL_LIGHT=path QUORVEL_RECORD="$out/demo-light.gif" QUORVEL_RECORD_LOOP=1 "$bin/quorvel" >/dev/null
echo "screenshots: $out/demo-light.gif ($(wc -c <"$out/demo-light.gif") bytes)"

for name in demo-light-left demo-light-right harnex-table font-example; do
  shown_4x3 3 "$name.pcx" "$out/$name.png"
  echo "screenshots: $out/$name.png"
done
