#!/usr/bin/env bash
# Harnex as a program, headless: usage, the table it writes and shows, and
# every way a run can fail without losing an existing table.
source "$(dirname "$0")/common.bash"
cd "$WORK"
for kind in ramps small large noblack bits1 planes3 nomarker short; do
  "$BIN/make_test_picture" $kind $kind.pcx
done
"$BIN/make_test_photo" jpeg photo.jpeg 64 40
printf 'an older table\n' >old.tbl

# Runs harnex with the given arguments; stdin from $INPUT (default
# /dev/null); sets $status, out.txt and err.txt.
run() {
  set +e
  "$BIN/harnex" "$@" <"${INPUT:-/dev/null}" >out.txt 2>err.txt
  status=$?
  set -e
}
no_temporaries() { ! ls -a | grep -q '\.tbl\.\|\.TBL\.'; }

# --- No argument: the three texts exactly, status 1, nothing created.
run
usage=$'\nHarnex Coded by            Telvorin aka QEV\n----------------------------------------------------------------\n\nUsage: HARNEX file.PCX\n'
[ "$status" -eq 1 ] || fail "no argument: status $status"
[ "$(cat out.txt; echo .)" = "$usage." ] || fail "no argument: stdout was: $(cat out.txt)"
[ ! -s err.txt ] || fail "no argument: stderr: $(cat err.txt)"
[ ! -e FOG.TBL ] && no_temporaries || fail "no argument: a file was created"

# --- A normal run: 65,535 bytes that hold the table the palette gives, the
# screen shows it, nothing printed; the same file again on a second run.
QUORVEL_SNAPSHOT=shot.pcx run ramps.pcx
[ "$status" -eq 0 ] || fail "normal run: status $status: $(cat err.txt)"
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "normal run printed: $(cat out.txt err.txt)"
[ "$(wc -c <FOG.TBL)" -eq 65535 ] || fail "normal run: $(wc -c <FOG.TBL) bytes"
no_temporaries || fail "normal run left a temporary: $(ls)"
"$BIN/shade_table_check" ramps.pcx FOG.TBL shot.pcx >/dev/null || fail "normal run: table or screen wrong"
cp FOG.TBL first.tbl
run ramps.pcx
cmp -s FOG.TBL first.tbl || fail "second run gave another file"
"$BIN/shade_table_check" noblack.pcx FOG.TBL 2>/dev/null && fail "the check accepts a table of another palette"

# --- Only the palette counts: other sizes, extra arguments, the same file.
for args in "small.pcx" "large.pcx" "ramps.pcx noblack.pcx" "ramps.pcx missing.pcx -x"; do
  rm FOG.TBL
  run $args
  [ "$status" -eq 0 ] || fail "$args: status $status: $(cat err.txt)"
  cmp -s FOG.TBL first.tbl || fail "$args: another file than for ramps.pcx alone"
done
# Pictures the demo would not show give the table and one line saying so.
while IFS='|' read -r picture warning; do
  rm FOG.TBL
  run "$picture"
  [ "$status" -eq 0 ] && cmp -s FOG.TBL first.tbl || fail "$picture: status $status: $(cat err.txt)"
  [ "$(cat err.txt)" = "$warning" ] || fail "$picture: standard error was: $(cat err.txt)"
done <<'EOF'
ramps.pcx|
large.pcx|harnex: large.pcx is a 640 x 400 PCX picture: the table is made, but the demo shows only 320 x 200 pictures (quorvel-import large.pcx makes the demo's three files from it)
small.pcx|harnex: small.pcx is a 16 x 8 PCX picture: the table is made, but the demo shows only 320 x 200 pictures (quorvel-import small.pcx makes the demo's three files from it)
EOF
run noblack.pcx
"$BIN/shade_table_check" noblack.pcx FOG.TBL | grep -q "lowest black 255, lowest white -1, distinct" \
  || fail "noblack: wrong table"

# --- The key is echoed.
printf 'q' >key.txt
INPUT=key.txt run ramps.pcx
[ "$status" -eq 0 ] && [ "$(cat out.txt)" = "q" ] || fail "key run: status $status, stdout '$(cat out.txt)'"

# --- An existing fog.tbl of any case is the file replaced.
rm FOG.TBL; cp old.tbl Fog.Tbl
run ramps.pcx
[ "$status" -eq 0 ] && cmp -s Fog.Tbl first.tbl && [ "$(ls | grep -ci '^fog\.tbl$')" -eq 1 ] \
  || fail "Fog.Tbl was not the file replaced: $(ls)"
mv Fog.Tbl FOG.TBL

# --- Pictures that cannot be used: message naming the file and the reason,
# status 1, text mode back (the snapshot is taken there), old table intact.
cp old.tbl FOG.TBL
while IFS='|' read -r picture reason; do
  rm -f shot.pcx
  QUORVEL_SNAPSHOT=shot.pcx run "$picture"
  [ "$status" -eq 1 ] || fail "$picture: status $status"
  grep -q -- "$picture.*$reason" err.txt || fail "$picture: message was: $(cat err.txt)"
  cmp -s FOG.TBL old.tbl || fail "$picture: the old table changed"
  no_temporaries || fail "$picture: a temporary was left: $(ls)"
  [ -e shot.pcx ] || fail "$picture: text mode was not restored"
  [ ! -s out.txt ] || fail "$picture: stdout: $(cat out.txt)"
done <<'EOF'
missing.pcx|No such file or directory
bits1.pcx|1 bits per pixel in 4 planes
planes3.pcx|8 bits per pixel in 3 planes
nomarker.pcx|byte before the last 768 is 0
short.pcx|100 bytes
photo.jpeg|not a 256-colour PCX picture (it is a JPEG picture, not a PCX); FOG.TBL not written
EOF

# --- The output cannot be created (the current folder is gone, which stops
# root too): the exact text first, status 1, the display never touched.
mkdir gone
(
  cd gone && rmdir ../gone
  set +e
  QUORVEL_SNAPSHOT="$WORK/gone-shot.pcx" "$BIN/harnex" "$WORK/ramps.pcx" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt"
  echo $? >"$WORK/status.txt"
)
[ "$(cat status.txt)" -eq 1 ] || fail "uncreatable output: status $(cat status.txt)"
[ "$(head -n 1 err.txt)" = "Cannot open output file." ] || fail "uncreatable output: stderr: $(cat err.txt)"
grep -q "No such file or directory" err.txt || fail "uncreatable output: no reason given: $(cat err.txt)"
[ ! -e gone-shot.pcx ] || fail "uncreatable output: the display was touched"
[ ! -s out.txt ] || fail "uncreatable output: stdout: $(cat out.txt)"

# --- A folder named FOG.TBL cannot be opened for writing, so it fails at
# the start like any other table that cannot be written.
mkdir table-folder && cd table-folder && mkdir FOG.TBL
run ../ramps.pcx
[ "$status" -eq 1 ] && [ "$(head -n 1 err.txt)" = "Cannot open output file." ] &&
  grep -q "FOG.TBL: Is a directory" err.txt || fail "folder: status $status: $(cat err.txt)"
[ -d FOG.TBL ] && no_temporaries || fail "folder: left $(ls -a)"
cd ..
# --- Failing at the end: a write cut short by the file size limit.
# Message, status 1, nothing lost.
set +e
(trap '' XFSZ; ulimit -f 16; exec "$BIN/harnex" ramps.pcx </dev/null >out.txt 2>err.txt)
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "FOG.TBL not written.*File too large" err.txt || fail "short write: status $status: $(cat err.txt)"
cmp -s FOG.TBL old.tbl && no_temporaries || fail "short write: table or temporary: $(ls)"

# --- A signal while it waits for the key: nothing written, text mode back.
mkfifo keys
for signal in TERM INT; do
  rm -f shot.pcx
  QUORVEL_SNAPSHOT=shot.pcx "$BIN/harnex" ramps.pcx <keys >out.txt 2>err.txt &
  pid=$!
  exec 3>keys
  for _ in $(seq 600); do   # until it sits in read(0, ...) or ppoll(...)
    if [ -r /proc/$pid/syscall ]; then
      read -r call fd _ </proc/$pid/syscall 2>/dev/null || true
      { [ "$call $fd" = "0 0x0" ] || [ "$call" = 271 ]; } && break
    else
      sleep 2 && break
    fi
    sleep 0.1
  done
  kill -$signal $pid
  set +e; wait $pid; status=$?; set -e
  exec 3>&-
  [ "$status" -eq 1 ] || fail "SIG$signal: status $status"
  grep -q "interrupted; FOG.TBL not written" err.txt || fail "SIG$signal: message: $(cat err.txt)"
  cmp -s FOG.TBL old.tbl && no_temporaries || fail "SIG$signal: table or temporary: $(ls)"
  [ -e shot.pcx ] || fail "SIG$signal: text mode was not restored"
done
echo "generator cases: ok"
