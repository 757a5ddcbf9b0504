#!/usr/bin/env bash
# Makes the README's pictures with the programs' own snapshots (headless):
# the demo with the light at two places, the generator's table screen and
# the toolkit's font example, and the light's sweep as a looping animation
# from the demo's recorded frames (QUORVEL_RECORD).  PCX pictures become
# PNGs of 960 x 720 and the animation a WebP of 640 x 480: 4:3, as the
# programs' window shows them, pixels kept crisp.
# usage: scripts/screenshots.sh BIN_FOLDER OUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?usage: screenshots.sh BIN_FOLDER OUT_FOLDER}" && pwd)
mkdir -p "${2:?usage: screenshots.sh BIN_FOLDER OUT_FOLDER}"
out=$(cd "$2" && pwd)
command -v convert >/dev/null || { echo "screenshots: ImageMagick's convert is missing (make deps)" >&2; exit 1; }
command -v img2webp >/dev/null || { echo "screenshots: img2webp (Debian package webp) is missing (make deps)" >&2; exit 1; }
source "$here/shown-4x3.bash"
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

# The sweep: the light once round an ellipse over the picture, one mouse
# line per frame, the right button on the last, so the frames loop.
frames=48
awk -v n=$frames 'BEGIN { pi = atan2(0, -1)
  for (i = 0; i < n; i++) {
    a = 2 * pi * i / n
    printf "%d %d %d\n", int(320 + 230 * cos(a) + 0.5), int(100 + 62 * sin(a) + 0.5), (i == n - 1) ? 2 : 0
  } }' > sweep.txt
QUORVEL_MOUSE=sweep.txt QUORVEL_RECORD=sweep "$bin/quorvel" >/dev/null
recorded=$(ls sweep | wc -l)
[ "$recorded" -eq "$frames" ] || { echo "screenshots: the demo recorded $recorded frames, not $frames" >&2; exit 1; }
# ImageMagick enlarges the frames; libwebp's img2webp makes the animation
# (ImageMagick 6 writes animated WebP with a wrong RIFF size).  60 ms a
# frame; lossy WebP keeps 48 frames of 640 x 480 to a few hundred KB.
mkdir sweep-png
for f in sweep/frame-*.pcx; do
  shown_4x3 2 "$f" "sweep-png/$(basename "$f" .pcx).png"
done
img2webp -loop 0 -lossy -q 50 -m 6 -d 60 sweep-png/frame-*.png -o "$out/demo-light-sweep.webp" >/dev/null 2>&1 \
  || { echo "screenshots: img2webp could not make $out/demo-light-sweep.webp" >&2; exit 1; }
size=$(wc -c <"$out/demo-light-sweep.webp")
if [ "$size" -gt 512000 ]; then
  echo "screenshots: $out/demo-light-sweep.webp has $size bytes, more than 500 KB" >&2
  exit 1
fi
echo "screenshots: $out/demo-light-sweep.webp ($frames frames, $size bytes)"

for name in demo-light-left demo-light-right harnex-table font-example; do
  shown_4x3 3 "$name.pcx" "$out/$name.png"
  echo "screenshots: $out/$name.png"
done
