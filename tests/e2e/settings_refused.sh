#!/usr/bin/env bash
# A setting the programs cannot use stops them before anything is shown or
# written: one line naming the variable and what to give instead, status 2.
# QUORVEL_VIDEO's names are the backends this build has.
source "$(dirname "$0")/common.bash"
cd "$WORK"
"$BIN/demo_fixture" . >/dev/null

for program in quorvel harnex; do
  while IFS='|' read -r setting expected; do
    [ -n "$setting" ] || continue
    run_in . env "$setting" "$BIN/$program" vf2.pcx
    [ "$status" -eq 2 ] || fail "$program with $setting: status $status, not 2"
    [ "$(cat "$WORK/err.txt")" = "$program: $expected" ] ||
      fail "$program with $setting: said '$(cat "$WORK/err.txt")', not '$program: $expected'"
    [ ! -s "$WORK/out.txt" ] || fail "$program with $setting printed: $(cat "$WORK/out.txt")"
    [ ! -e FOG.TBL ] || fail "$program with $setting wrote FOG.TBL"
  done <<'CASES'
QUORVEL_VIDEO=terminal|QUORVEL_VIDEO=terminal is not known; use window or headless
QUORVEL_VIDEO=Headless|QUORVEL_VIDEO=Headless is not known; use window or headless
QUORVEL_SCALE=0|QUORVEL_SCALE=0 is not a whole number from 1 to 64
QUORVEL_SCALE=2x|QUORVEL_SCALE=2x is not a whole number from 1 to 64
QUORVEL_SHOW_FPS=2|QUORVEL_SHOW_FPS=2 is not 0 or 1 (1 puts the frame rate in the window's title)
QUORVEL_SHOW_FPS=yes|QUORVEL_SHOW_FPS=yes is not 0 or 1 (1 puts the frame rate in the window's title)
QUORVEL_THREADS=0|QUORVEL_THREADS=0 is not a whole number from 1 to 256
QUORVEL_THREADS=257|QUORVEL_THREADS=257 is not a whole number from 1 to 256
QUORVEL_THREADS=4x|QUORVEL_THREADS=4x is not a whole number from 1 to 256
CASES
done
# The help and the version need no setting: even bad ones, a mouse script
# that is not there and a recording folder do not stop them, and nothing
# is recorded.
for program in quorvel harnex; do
  for argument in --help --version; do
    run_in . env QUORVEL_SCALE=0 QUORVEL_SHOW_FPS=yes QUORVEL_MOUSE=missing.txt QUORVEL_RECORD=frames \
      "$BIN/$program" "$argument"
    [ "$status" -eq 0 ] || fail "$program $argument with bad settings: status $status ($(cat "$WORK/err.txt"))"
    [ ! -s "$WORK/err.txt" ] || fail "$program $argument with bad settings said: $(cat "$WORK/err.txt")"
    grep -q "$program" "$WORK/out.txt" || fail "$program $argument printed: $(cat "$WORK/out.txt")"
    [ ! -e frames ] || fail "$program $argument started a recording"
  done
done
echo "settings refused: ok"
