#!/usr/bin/env bash
# The two programs together: harnex builds the table from the demo's colour
# picture, quorvel lights its pictures with it, and the frame shown is the
# one the plain per-pixel rules give for that table.
source "$(dirname "$0")/common.bash"
cd "$WORK"
"$BIN/demo_fixture" .
rm fog.tbl
"$BIN/harnex" vf2.pcx </dev/null >out.txt 2>err.txt || fail "harnex: status $?: $(cat err.txt)"
"$BIN/shade_table_check" vf2.pcx FOG.TBL >/dev/null || fail "harnex wrote a wrong table"

for light in "320 100 160 100" "500 40 250 40"; do
  read -r driver_x y x _ <<<"$light"
  printf '%s %s 0\n%s %s 2\n' "$driver_x" "$y" "$driver_x" "$y" >mouse.txt
  rm -f shot.pcx
  QUORVEL_MOUSE=mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" >/dev/null 2>err.txt \
    || fail "quorvel: status $?: $(cat err.txt)"
  "$BIN/relief_check" . shot.pcx "$x" "$y" >/dev/null || fail "frame for the light at ($x, $y) differs"
done
echo "generator and demo: ok"
