#!/usr/bin/env bash
# The README's before/after picture of quorvel-import: one photo converted
# the plain way (ImageMagick's convert +dither -colors 255, then harnex) and
# by quorvel-import, from the same 320 x 200 pixels, both with the
# importer's height picture and lit by the demo at the same place.  Above,
# the two whole frames; below, the part round the light four times as
# large, where the plain palette's missing shades show as rings.  Every
# panel is at 4:3, as the window shows it.  The photo: SpaceX's launch
# photo (public domain) from Debian's python3-skimage, whose smooth dusk
# sky shows the difference best; any other photo may be given instead.
# usage: scripts/import-screenshots.sh BIN_FOLDER OUT_FOLDER [PHOTO]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: import-screenshots.sh BIN_FOLDER OUT_FOLDER [PHOTO]"
bin=$(cd "${1:?$usage}" && pwd)
mkdir -p "${2:?$usage}"
out=$(cd "$2" && pwd)
photo=${3:-/usr/lib/python3/dist-packages/skimage/data/rocket.jpg}
[ -f "$photo" ] || {
  echo "import-screenshots: $photo is missing: apt-get install python3-skimage, or name another photo as the third argument" >&2
  exit 1
}
command -v convert >/dev/null || { echo "import-screenshots: ImageMagick's convert is missing (make deps)" >&2; exit 1; }
source "$here/shown-4x3.bash"
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-import-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QUORVEL_VIDEO=headless
unset QUORVEL_MOUSE QUORVEL_SCALE QUORVEL_SNAPSHOT QUORVEL_RECORD

# The centre at 4:3, made 320 x 200 once, so both ways start from the same pixels.
size=$(identify -format '%w %h' "$photo[0]")
w=${size% *} h=${size#* }
if [ $((w * 3)) -gt $((h * 4)) ]; then crop="$(((h * 4 + 1) / 3))x$h"; else crop="${w}x$(((w * 3 + 2) / 4))"; fi
convert "$photo[0]" -auto-orient -gravity center -crop "$crop+0+0" +repage -resize '320x200!' "$work/fitted.png"
"$bin/quorvel-import" --fit stretch "$work/fitted.png" "$work/ours" >/dev/null
mkdir "$work/plain"
convert "$work/fitted.png" +dither -colors 255 "$work/plain/vf2.pcx"
cp "$work/ours/vf2bw.pcx" "$work/plain/"
(cd "$work/plain" && "$bin/harnex" vf2.pcx </dev/null >/dev/null)

# The light in the sky left of the rocket (driver units: x 0..639, y 0..199);
# the zoomed part is the 160 x 100 pixels round it.
printf '320 100 0\n260 64 0\n260 64 2\n' > "$work/mouse.txt"
for way in plain ours; do
  (cd "$work/$way" && QUORVEL_MOUSE="$work/mouse.txt" QUORVEL_SNAPSHOT="$work/$way.pcx" "$bin/quorvel" >/dev/null)
  shown_4x3 2 "$work/$way.pcx" "$work/$way-whole.png" -bordercolor '#404040' -border 4
  convert "$work/$way.pcx" -crop 160x100+50+14 +repage "$work/$way-cut.png"
  shown_4x3 4 "$work/$way-cut.png" "$work/$way-part.png" -bordercolor '#404040' -border 4
done
convert \( "$work/plain-whole.png" "$work/ours-whole.png" +append \) \
  \( "$work/plain-part.png" "$work/ours-part.png" +append \) -append +repage \
  -strip -define png:exclude-chunk=date,time "$out/import-before-after.png"
echo "screenshots: $out/import-before-after.png"
