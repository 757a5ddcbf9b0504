#!/usr/bin/env bash
# `make screenshots`: the stills and the light's animation made headless
# from the programs' own output, at 4:3 as the window shows them; the
# animation is one loop of the light path that loops for ever, and its
# frames are exactly the demo's; a still brought back to 320 x 200 is the
# program's own snapshot; the importer's before/after is made from a photo
# of our own.
source "$(dirname "$0")/common.bash"
for tool in convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
"$SOURCE_DIR/scripts/screenshots.sh" "$BIN" "$WORK/docs" >"$WORK/log.txt" 2>&1 || fail "screenshots: $(cat "$WORK/log.txt")"
for f in demo-light-left.png demo-light-right.png harnex-table.png font-example.png; do
  [ "$(identify -format '%m %wx%h' "$WORK/docs/$f")" = "PNG 960x720" ] || fail "$f is not a 960 x 720 PNG"
done
anim="$WORK/docs/demo-light.gif"
read -r width height frames loop _ < <("$BIN/gif_check" info "$anim") || fail "the animation is not a GIF"
[ "$width x $height" = "320 x 240" ] || fail "the animation is $width x $height"
[ "$loop" -eq 0 ] || fail "the animation does not loop for ever"
[ "$frames" -eq 200 ] || fail "the animation has $frames frames, not one loop of 200"

# Its frames are the demo's own for the path's steps, played as a script.
"$SOURCE_DIR/scripts/prepare-run.sh" "$BIN" "$WORK/run" >/dev/null
cd "$WORK/run"
"$BIN/gif_check" path-script 200 >path.txt
QUORVEL_MOUSE=path.txt QUORVEL_RECORD=frames "$BIN/quorvel" >/dev/null
"$BIN/gif_check" against "$anim" frames >/dev/null || fail "the animation's frames are not the demo's"
# compare's status says the pictures differ, which they do: only its figure counts.
psnr() { { compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | cut -d' ' -f1; }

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
