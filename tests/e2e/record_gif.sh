#!/usr/bin/env bash
# QUORVEL_RECORD=NAME.gif with the light path: one loop recorded headless
# ends the run by itself, and every frame of the GIF, read by the tests' own
# decoder (gif_check), is the demo's frame for the path's step, through the
# palette and after the row mapping; the step after the last is the first.
# The old file stays when the loop is not drawn, and the settings that
# cannot work are refused before anything runs.
source "$(dirname "$0")/common.bash"
mkdir "$WORK/run"
cd "$WORK/run"
"$BIN/demo_fixture" . >/dev/null
steps=200

run_in . env QUORVEL_LIGHT=path QUORVEL_RECORD=loop.gif QUORVEL_RECORD_LOOP=1 "$BIN/quorvel"
[ "$status" -eq 0 ] || fail "loop recording: status $status: $(cat "$WORK/err.txt")"
[ ! -s "$WORK/err.txt" ] || fail "loop recording said: $(cat "$WORK/err.txt")"
[ "$(ls)" = "$(printf 'fog.tbl\nloop.gif\nvf2.pcx\nvf2bw.pcx')" ] || fail "the folder holds: $(ls | tr '\n' ' ')"
read -r width height frames loop shortest total < <("$BIN/gif_check" info loop.gif)
[ "$width x $height" = "320 x 240" ] || fail "the GIF is $width x $height"
[ "$frames" -eq "$steps" ] || fail "the GIF has $frames frames, not one loop of $steps"
[ "$loop" -eq 0 ] || fail "the GIF's loop count is $loop, not 0 (for ever)"
[ "$shortest" -ge 2 ] && [ "$total" -ge $((2 * steps)) ] || fail "delays: shortest $shortest, total $total cs"

# The same steps as a mouse script, the step after the last (the first)
# with the right button: its numbered pictures are the demo's frames.
"$BIN/gif_check" path-script $steps >path.txt
QUORVEL_MOUSE=path.txt QUORVEL_RECORD=frames "$BIN/quorvel" >/dev/null || fail "script recording"
[ "$(ls frames | wc -l)" -eq $((steps + 1)) ] || fail "the script recorded $(ls frames | wc -l) frames"
"$BIN/gif_check" against loop.gif frames >/dev/null || fail "the GIF's frames are not the demo's"
cmp -s frames/frame-000201.pcx frames/frame-000001.pcx || fail "the step after the last is not the first: a seam"
# Those pictures are the relief's own for the light there (column = x / 2).
for n in 1 51 137; do
  read -r x y _ < <(sed -n "${n}p" path.txt)
  "$BIN/relief_check" . "$(printf 'frames/frame-%06d.pcx' "$n")" $((x / 2)) "$y" >/dev/null || fail "frame $n"
done

# The raw shape, and a name in capitals; a script's run recorded as a GIF
# holds every frame, the last one too.
QUORVEL_LIGHT=path QUORVEL_RECORD=RAW.GIF QUORVEL_RECORD_ASPECT=raw QUORVEL_RECORD_LOOP=1 "$BIN/quorvel" >/dev/null \
  || fail "raw recording"
read -r width height frames _ < <("$BIN/gif_check" info RAW.GIF)
[ "$width x $height x $frames" = "320 x 200 x $steps" ] || fail "the raw GIF is $width x $height x $frames"
"$BIN/gif_check" against RAW.GIF frames >/dev/null || fail "the raw GIF's frames are not the demo's"
QUORVEL_MOUSE=path.txt QUORVEL_RECORD=script.gif "$BIN/quorvel" >/dev/null || fail "script GIF"
read -r _ _ frames _ < <("$BIN/gif_check" info script.gif)
[ "$frames" -eq $((steps + 1)) ] || fail "the script's GIF has $frames frames"
"$BIN/gif_check" against script.gif frames >/dev/null || fail "the script's GIF frames are not the demo's"

# A run ended before its loop is drawn leaves the old file as it was, and
# no temporary: the run is held still once it has started writing, then
# asked to end.  The loop is paced by the run's own clock (seconds of it),
# so the hold comes long before its end; were it ever too late, the check
# fails saying so rather than passing unchecked.
printf 'old' >old.gif
QUORVEL_LIGHT=path QUORVEL_RECORD=old.gif QUORVEL_RECORD_LOOP=1 "$BIN/quorvel" >/dev/null 2>err.txt &
pid=$!
written=
while [ -z "$written" ] && kill -0 $pid 2>/dev/null; do
  for temp in old.gif.?*; do [ -s "$temp" ] && written=$temp; done
  [ -n "$written" ] || sleep 0.01
done
[ -n "$written" ] || fail "interrupted loop: the run ended before it wrote a temporary beside old.gif: $(cat err.txt)"
kill -STOP $pid 2>/dev/null \
  || fail "interrupted loop: the run ended before it could be held, so the interruption was not checked"
if [ "$(cat old.gif)" = old ]; then
  kill -TERM $pid
  kill -CONT $pid
  set +e
  wait $pid
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "interrupted loop: status $status"
  [ "$(cat old.gif)" = old ] || fail "an interrupted loop replaced the old file"
  grep -q "^quorvel: QUORVEL_RECORD=old.gif: the run ended before the light path's loop was drawn; nothing written$" \
    err.txt || fail "interrupted loop said: $(cat err.txt)"
  ! compgen -G 'old.gif.?*' >/dev/null || fail "a temporary was left: $(compgen -G 'old.gif.?*')"
else
  kill -CONT $pid
  wait $pid || true
  fail "interrupted loop: the loop was drawn before the run could be held, so the interruption was not checked"
fi

# Settings that cannot work: status 2 before anything runs, one line saying what to give.
while IFS='|' read -r settings expected; do
  [ -n "$settings" ] || continue
  # shellcheck disable=SC2086
  run_in . env $settings QUORVEL_SNAPSHOT=never.pcx "$BIN/quorvel"
  [ "$status" -eq 2 ] || fail "$settings: status $status"
  [ "$(cat "$WORK/err.txt")" = "quorvel: $expected" ] || fail "$settings: said '$(cat "$WORK/err.txt")'"
  [ ! -e never.pcx ] && [ ! -s "$WORK/out.txt" ] || fail "$settings: the demo ran"
done <<'CASES'
QUORVEL_LIGHT=mouse|QUORVEL_LIGHT=mouse is not known; use pointer (the mouse moves the light) or path (it moves by itself until the mouse moves)
QUORVEL_LIGHT_IDLE=0|QUORVEL_LIGHT_IDLE=0 is not a whole number of seconds from 1 to 3600
QUORVEL_LIGHT_IDLE=10s|QUORVEL_LIGHT_IDLE=10s is not a whole number of seconds from 1 to 3600
QUORVEL_LIGHT=path QUORVEL_MOUSE=path.txt|QUORVEL_LIGHT=path and QUORVEL_MOUSE=path.txt both move the light; unset one of them
QUORVEL_RECORD=a.gif QUORVEL_RECORD_ASPECT=16:9|QUORVEL_RECORD_ASPECT=16:9 is not known; use 4:3 (320 x 240, the default) or raw (320 x 200)
QUORVEL_RECORD=frames QUORVEL_RECORD_ASPECT=raw|QUORVEL_RECORD_ASPECT shapes a GIF recording; give QUORVEL_RECORD a name ending in .gif, or unset QUORVEL_RECORD_ASPECT
QUORVEL_LIGHT=path QUORVEL_RECORD=a.gif QUORVEL_RECORD_LOOP=yes|QUORVEL_RECORD_LOOP=yes is not 0 or 1 (1 records one loop of the light path)
QUORVEL_RECORD=a.gif QUORVEL_RECORD_LOOP=1|QUORVEL_RECORD_LOOP=1 records one loop of the light path; give QUORVEL_LIGHT=path and QUORVEL_RECORD (a FOLDER or NAME.gif) too
QUORVEL_LIGHT=path QUORVEL_RECORD_LOOP=1|QUORVEL_RECORD_LOOP=1 records one loop of the light path; give QUORVEL_LIGHT=path and QUORVEL_RECORD (a FOLDER or NAME.gif) too
QUORVEL_RECORD=missing/a.gif|QUORVEL_RECORD=missing/a.gif: cannot create missing/a.gif in the folder missing: No such file or directory
CASES
echo "GIF recording: ok"
