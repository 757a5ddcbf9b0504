#!/usr/bin/env bash
# A folder holding both "fog.tbl" and "FOG.TBL": harnex writes "FOG.TBL",
# the demo reads "fog.tbl", and both must mean the same file, or the demo
# shows a stale table.  Each says on standard error that both exist.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir demo
"$BIN/demo_fixture" demo >/dev/null
printf '200 100 0\n2\n' > mouse.txt
cd demo
# Two stale twins: all zeros, nothing like the picture's table.
rm fog.tbl
head -c 65535 /dev/zero > fog.tbl
head -c 65535 /dev/zero > FOG.TBL
"$BIN/harnex" vf2.pcx </dev/null >/dev/null 2>"$WORK/gen.err" || fail "harnex: $(cat "$WORK/gen.err")"
mkdir ../written
for f in FOG.TBL fog.tbl; do
  cmp -s "$f" <(head -c 65535 /dev/zero) || cp "$f" ../written/fog.tbl
done
[ -s ../written/fog.tbl ] || fail "harnex wrote neither twin"
grep -q "differ only by case (FOG.TBL, fog.tbl); using" "$WORK/gen.err" || fail "harnex said nothing: $(cat "$WORK/gen.err")"

QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" </dev/null >/dev/null 2>"$WORK/demo.err" ||
  fail "quorvel: $(cat "$WORK/demo.err")"
grep -q "differ only by case (FOG.TBL, fog.tbl); using" "$WORK/demo.err" || fail "quorvel said nothing: $(cat "$WORK/demo.err")"
# The frame must be the one for the table harnex wrote, not the stale twin.
cp vf2.pcx vf2bw.pcx ../written/
"$BIN/relief_check" ../written shot.pcx 100 100 >/dev/null || fail "the demo read the stale twin"
echo "case twins: ok"
