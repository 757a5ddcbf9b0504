#!/usr/bin/env bash
# QUORVEL_RECORD: one numbered picture per presented frame (the demo's, one
# per mouse read; the generator's, up to the table it waits on), and the
# settings that cannot work refused before anything runs.
source "$(dirname "$0")/common.bash"
cd "$WORK"
"$BIN/demo_fixture" .

printf '320 100 0\n150 55 0\n470 150 3\n470 150 2\n' > path.txt
QUORVEL_MOUSE=path.txt QUORVEL_SNAPSHOT=shot.pcx QUORVEL_RECORD=frames "$BIN/quorvel" >/dev/null 2>err.txt \
  || fail "recording run: status $?: $(cat err.txt)"
[ ! -s err.txt ] || fail "recording run said: $(cat err.txt)"
[ "$(ls frames | tr '\n' ' ')" = "frame-000001.pcx frame-000002.pcx frame-000003.pcx frame-000004.pcx " ] \
  || fail "frames: $(ls frames)"
# Each frame is the one its mouse line asks for (light column = x / 2).
"$BIN/relief_check" . frames/frame-000001.pcx 160 100 || fail "frame 1"
"$BIN/relief_check" . frames/frame-000002.pcx 75 55 || fail "frame 2"
"$BIN/relief_check" . frames/frame-000003.pcx 235 150 || fail "frame 3"
cmp -s frames/frame-000004.pcx shot.pcx || fail "the last frame is not the snapshot"

# A second, shorter run numbers from 1 again and leaves the rest.
cp -r frames first
printf '2\n' > one.txt
QUORVEL_MOUSE=one.txt QUORVEL_RECORD=frames "$BIN/quorvel" >/dev/null || fail "second recording"
"$BIN/relief_check" . frames/frame-000001.pcx 160 100 || fail "second run's frame 1"
for n in 2 3 4; do
  cmp -s "frames/frame-00000$n.pcx" "first/frame-00000$n.pcx" || fail "second run touched frame $n"
done

# The generator: the blank screen, its progress marks and the table.
QUORVEL_SNAPSHOT=table.pcx QUORVEL_RECORD=gen "$BIN/harnex" vf2.pcx </dev/null >/dev/null 2>err.txt \
  || fail "generator recording: $(cat err.txt)"
count=$(ls gen | wc -l)
[ "$count" -gt 2 ] || fail "generator recorded $count frames"
last=$(printf 'gen/frame-%06d.pcx' "$count")
cmp -s "$last" table.pcx || fail "the generator's last frame is not its table screen"

# Unusable folders: status 2 before anything runs, the setting named.
touch plain-file
for bad in plain-file missing-parent/frames; do
  set +e
  QUORVEL_MOUSE=path.txt QUORVEL_SNAPSHOT=never.pcx QUORVEL_RECORD="$bad" "$BIN/quorvel" >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$bad: status $status"
  grep -q "^quorvel: QUORVEL_RECORD=$bad: " err.txt || fail "$bad: message was: $(cat err.txt)"
  [ ! -e never.pcx ] && [ ! -s out.txt ] || fail "$bad: the demo ran"
done
echo "recording: ok"
