#!/usr/bin/env bash
# `make screenshots`: the stills and the sweep animation made headless from
# the programs' own output; the animation loops, has the scripted frames,
# stays small, and its frames are the demo's (within lossy compression).
source "$(dirname "$0")/common.bash"
for tool in convert compare img2webp webpmux; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
"$SOURCE_DIR/scripts/screenshots.sh" "$BIN" "$WORK/docs" >"$WORK/log.txt" 2>&1 || fail "screenshots: $(cat "$WORK/log.txt")"
for f in demo-light-left.png demo-light-right.png harnex-table.png font-example.png; do
  [ "$(identify -format '%m %wx%h' "$WORK/docs/$f")" = "PNG 640x400" ] || fail "$f is not a 640 x 400 PNG"
done
anim="$WORK/docs/demo-light-sweep.webp"
webpmux -info "$anim" >"$WORK/info.txt" 2>&1 || fail "the animation is not a valid WebP: $(cat "$WORK/info.txt")"
grep -q "Canvas size: 640 x 400" "$WORK/info.txt" || fail "canvas: $(head -1 "$WORK/info.txt")"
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
convert "$anim[0]" -scale 50% frame1.png
# compare's status says the pictures differ, which they do: only its figure counts.
psnr() { { compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | cut -d' ' -f1; }
near=$(psnr frame1.png first.pcx)
far=$(psnr frame1.png centre.pcx)
awk -v a="$near" -v b="$far" 'BEGIN { exit !(a >= 28 && a > b + 3) }' \
  || fail "frame 1 is not the demo's frame: PSNR $near dB against it, $far dB against another light"
echo "screenshots: ok"
