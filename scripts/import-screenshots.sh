#!/usr/bin/env bash
# The README's before/after picture of quorvel-import: one photo converted
# the plain way (ImageMagick's convert -colors 255, then harnex) and the
# lighting-aware way (quorvel-import), both with the importer's height
# picture and lit by the demo at the same place, side by side.  The photo
# is Grace Hopper's portrait from Debian's python-matplotlib-data.
# usage: scripts/import-screenshots.sh BIN_FOLDER OUT_FOLDER
set -euo pipefail
bin=$(cd "${1:?usage: import-screenshots.sh BIN_FOLDER OUT_FOLDER}" && pwd)
mkdir -p "${2:?usage: import-screenshots.sh BIN_FOLDER OUT_FOLDER}"
out=$(cd "$2" && pwd)
photo=/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
[ -f "$photo" ] || { echo "import-screenshots: $photo is missing (apt-get install python-matplotlib-data)" >&2; exit 1; }
command -v convert >/dev/null || { echo "import-screenshots: ImageMagick's convert is missing (make deps)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-import-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QUORVEL_VIDEO=headless
unset QUORVEL_MOUSE QUORVEL_SCALE QUORVEL_SNAPSHOT

# Stretched, as convert -resize 320x200! does, so both start from the same geometry.
"$bin/quorvel-import" --fit stretch "$photo" "$work/ours" 2>/dev/null
mkdir "$work/plain"
convert "$photo" -resize '320x200!' +dither -colors 255 "$work/plain/vf2.pcx"
cp "$work/ours/vf2bw.pcx" "$work/plain/"
(cd "$work/plain" && "$bin/harnex" vf2.pcx </dev/null >/dev/null)

# The light over the face, a little above and to the left of the centre.
printf '320 100 0\n290 70 0\n290 70 2\n' > "$work/mouse.txt"
for way in plain ours; do
  (cd "$work/$way" && QUORVEL_MOUSE="$work/mouse.txt" QUORVEL_SNAPSHOT="$work/$way.pcx" "$bin/quorvel" >/dev/null)
done
# No time stamps in the file, so an unchanged picture gives the same bytes.
convert "$work/plain.pcx" "$work/ours.pcx" -scale 200% +append -strip -define png:exclude-chunk=date,time \
  "$out/import-before-after.png"
echo "screenshots: $out/import-before-after.png"
