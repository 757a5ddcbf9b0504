#!/usr/bin/env bash
# The generator's FOG.TBL and the QUORVEL_SNAPSHOT picture reach the disk
# whole or not at all, tested with real faults: a file size limit that stops
# the write half-way (SIGXFSZ ignored, so the write fails instead of killing
# the program), a folder where the file should be, a folder that does not
# exist and a current folder that was removed.  After each fault: a message
# with the system's reason, the old file byte-identical, no temporary left.
# A folder where the table should be cannot be opened for writing, so that
# run fails at the start, as a table that cannot be written does.
# A failed snapshot is reported, but the program's own status stays.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir demo
"$BIN/demo_fixture" demo >/dev/null
printf '200 100 0\n2\n' > mouse.txt
banner='Quorvel - Coded By Telvorin (QEV)'

listing() { (cd "$1" && ls -A | sort | tr '\n' ' '); }


# ---- the generator's table ----
mkdir gen
cp demo/vf2.pcx gen/picture.pcx
printf 'the old table\n' > gen/FOG.TBL
cp gen/FOG.TBL old.tbl

row="table, size limit half-way"
run_in gen bash -c 'ulimit -f 32; trap "" XFSZ; exec "$0" picture.pcx' "$BIN/harnex"
[ "$status" -eq 1 ] || fail "$row: status $status: $(cat err.txt)"
grep -q "FOG.TBL not written: writing .*File too large" err.txt || fail "$row: message: $(cat err.txt)"
cmp -s old.tbl gen/FOG.TBL || fail "$row: FOG.TBL changed"
[ "$(listing gen)" = "FOG.TBL picture.pcx " ] || fail "$row: left behind: $(listing gen)"

row="table, FOG.TBL is a folder"
mv gen/FOG.TBL keep.tbl
mkdir gen/FOG.TBL
cp old.tbl gen/FOG.TBL/inside
run_in gen "$BIN/harnex" picture.pcx
[ "$status" -eq 1 ] || fail "$row: status $status"
[ "$(head -n 1 err.txt)" = "Cannot open output file." ] || fail "$row: message: $(cat err.txt)"
grep -q "cannot write FOG.TBL: Is a directory" err.txt || fail "$row: message: $(cat err.txt)"
cmp -s old.tbl gen/FOG.TBL/inside || fail "$row: the folder's content changed"
[ "$(listing gen)" = "FOG.TBL picture.pcx " ] || fail "$row: left behind: $(listing gen)"
rm -r gen/FOG.TBL
mv keep.tbl gen/FOG.TBL

row="table, current folder removed"
mkdir gone
run_in gone bash -c 'rmdir "$PWD" && QUORVEL_SNAPSHOT="$1" exec "$0" "$2"' "$BIN/harnex" "$WORK/never.pcx" "$WORK/gen/picture.pcx"
[ "$status" -eq 1 ] || fail "$row: status $status"
[ "$(head -n 1 err.txt)" = "Cannot open output file." ] || fail "$row: message: $(cat err.txt)"
grep -q "No such file or directory" err.txt || fail "$row: no reason given: $(cat err.txt)"
[ ! -e never.pcx ] || fail "$row: the display was touched"

if [ "$(id -u)" -ne 0 ]; then   # root writes anywhere, so only others can test this
  row="table, folder not writable"
  chmod a-w gen
  run_in gen "$BIN/harnex" picture.pcx
  chmod u+w gen
  [ "$status" -eq 1 ] && [ "$(head -n 1 err.txt)" = "Cannot open output file." ] || fail "$row: status $status"
  cmp -s old.tbl gen/FOG.TBL || fail "$row: FOG.TBL changed"
fi

# ---- the snapshot: reported, the program's own ending unchanged ----
check_demo_ended_normally() {   # ROW
  [ "$status" -eq 0 ] || fail "$1: status $status: $(cat err.txt)"
  [ "$(cat out.txt)" = "$banner" ] || fail "$1: printed $(cat out.txt)"
  grep -q "quorvel: snapshot not written: " err.txt || fail "$1: no message: $(cat err.txt)"
}

row="snapshot, size limit half-way"
printf 'an old snapshot\n' > demo/shot.pcx
run_in demo bash -c 'ulimit -f 1; trap "" XFSZ; QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shot.pcx exec "$0"' "$BIN/quorvel"
check_demo_ended_normally "$row"
grep -q "File too large" err.txt || fail "$row: reason: $(cat err.txt)"
[ "$(cat demo/shot.pcx)" = "an old snapshot" ] || fail "$row: the old snapshot changed"
[ "$(listing demo)" = "fog.tbl shot.pcx vf2.pcx vf2bw.pcx " ] || fail "$row: left behind: $(listing demo)"

row="snapshot, in a missing folder"
run_in demo env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=no/such/folder/shot.pcx "$BIN/quorvel"
check_demo_ended_normally "$row"
grep -q "no/such/folder/shot.pcx.*No such file or directory" err.txt || fail "$row: reason: $(cat err.txt)"

row="snapshot, a folder in its place"
mkdir demo/shotdir
run_in demo env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shotdir "$BIN/quorvel"
check_demo_ended_normally "$row"
grep -q "Is a directory" err.txt || fail "$row: reason: $(cat err.txt)"
[ -d demo/shotdir ] && [ -z "$(ls -A demo/shotdir)" ] || fail "$row: the folder changed"
[ "$(listing demo)" = "fog.tbl shot.pcx shotdir vf2.pcx vf2bw.pcx " ] || fail "$row: left behind: $(listing demo)"

row="generator's snapshot in a missing folder"
run_in gen env QUORVEL_SNAPSHOT=no/such/folder/shot.pcx "$BIN/harnex" picture.pcx
[ "$status" -eq 0 ] || fail "$row: status $status: $(cat err.txt)"
grep -q "harnex: snapshot not written: " err.txt || fail "$row: no message: $(cat err.txt)"
[ "$(stat -c %s gen/FOG.TBL)" -eq 65535 ] || fail "$row: FOG.TBL not written"

# A good snapshot replaces the old one whole.
row="snapshot, replaced"
run_in demo env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel"
[ "$status" -eq 0 ] && [ ! -s err.txt ] || fail "$row: status $status: $(cat err.txt)"
"$BIN/relief_check" demo demo/shot.pcx 100 100 || fail "$row: the snapshot is not the last frame"
echo "durable output: ok"
