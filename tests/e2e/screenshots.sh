#!/usr/bin/env bash
# `make screenshots`: the stills and the sweep animation made headless from
# the programs' own output, at 4:3 as the window shows them; the animation
# loops, has the scripted frames, stays small, and its frames are the
# demo's (within lossy compression); a still brought back to 320 x 200 is
# the program's own snapshot; the importer's before/after is made from a
# photo of our own.
source "$(dirname "$0")/common.bash"
for tool in convert compare img2webp webpmux; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
"$SOURCE_DIR/scripts/screenshots.sh" "$BIN" "$WORK/docs" >"$WORK/log.txt" 2>&1 || fail "screenshots: $(cat "$WORK/log.txt")"
for f in demo-light-left.png demo-light-right.png harnex-table.png font-example.png; do
  [ "$(identify -format '%m %wx%h' "$WORK/docs/$f")" = "PNG 960x720" ] || fail "$f is not a 960 x 720 PNG"
done
anim="$WORK/docs/demo-light-sweep.webp"
webpmux -info "$anim" >"$WORK/info.txt" 2>&1 || fail "the animation is not a valid WebP: $(cat "$WORK/info.txt")"
grep -q "Canvas size: 640 x 480" "$WORK/info.txt" || fail "canvas: $(head -1 "$WORK/info.txt")"
grep -q "Loop Count : 0" "$WORK/info.txt" || fail "the animation does not loop for ever"
grep -q "Number of frames: 48" "$WORK/info.txt" || fail "frames: $(grep frames "$WORK/info.txt")"
size=$(wc -c <"$anim")
[ "$size" -le 512000 ] || fail "the animation has $size bytes"

# Frame 1 has the light at the path's first point (550, 100): compare it
# with the demo's own frame for that light.
"$SOURCE_DIR/scripts/prepare-run.sh" "$BIN" "$WORK/run" >/dev/null
cd "$WORK/run"
printf '550 100 2\n' > first.txt
QUORVEL_MOUSE=first.txt QUORVEL_SNAPSHOT=first.pcx "$BIN/quorvel" >/dev/null
printf '320 100 2\n' > centre.txt
QUORVEL_MOUSE=centre.txt QUORVEL_SNAPSHOT=centre.pcx "$BIN/quorvel" >/dev/null
convert "$anim[0]" -scale '320x200!' frame1.png
# compare's status says the pictures differ, which they do: only its figure counts.
psnr() { { compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | cut -d' ' -f1; }
near=$(psnr frame1.png first.pcx)
far=$(psnr frame1.png centre.pcx)
awk -v a="$near" -v b="$far" 'BEGIN { exit !(a >= 28 && a > b + 3) }' \
  || fail "frame 1 is not the demo's frame: PSNR $near dB against it, $far dB against another light"

# The table screen needs no mouse: its still, brought back to 320 x 200,
# is the program's own snapshot but for the blended rows where two meet.
QUORVEL_SNAPSHOT=table.pcx "$BIN/harnex" vf2.pcx </dev/null >/dev/null
convert "$WORK/docs/harnex-table.png" -scale '320x200!' table.png
table=$(psnr table.png table.pcx)
awk -v a="$table" 'BEGIN { exit !(a >= 30) }' || fail "harnex-table.png is not harnex's screen at 4:3: PSNR $table dB"

# The before/after from a photo the project draws: four 4:3 panels with borders.
"$BIN/make_test_photo" jpeg photo.jpeg 600 400
"$SOURCE_DIR/scripts/import-screenshots.sh" "$BIN" "$WORK/docs" photo.jpeg >"$WORK/log.txt" 2>&1 \
  || fail "import-screenshots: $(cat "$WORK/log.txt")"
[ "$(identify -format '%m %wx%h' "$WORK/docs/import-before-after.png")" = "PNG 1296x976" ] \
  || fail "import-before-after.png is not a 1296 x 976 PNG"
set +e
"$SOURCE_DIR/scripts/import-screenshots.sh" "$BIN" "$WORK/docs" "$WORK/none.jpeg" 2>"$WORK/err.txt"
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "none.jpeg is missing" "$WORK/err.txt" \
  || fail "a missing photo: status $status, $(cat "$WORK/err.txt")"
echo "screenshots: ok"
