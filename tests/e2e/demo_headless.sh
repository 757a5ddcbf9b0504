#!/usr/bin/env bash
# The demo binary headless: scripted mouse, snapshot, banner, endings, errors.
source "$(dirname "$0")/common.bash"
cd "$WORK"
"$BIN/demo_fixture" .

banner=$'Quorvel - Coded By Telvorin (QEV)'

# Mask 3 (left and right) keeps running; mask 2 ends after that frame is shown.
printf '# light path\n320 100 0\n100 50 3\n\n400 150 2\n0 0 0\n' > mouse.txt
QUORVEL_MOUSE=mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" extra args >out.txt 2>err.txt \
  || fail "normal run ended with status $?: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "banner was: $(cat out.txt)"
[ "$(wc -c <out.txt)" -eq $(( ${#banner} + 1 )) ] || fail "stdout holds more than the banner line"
[ ! -s err.txt ] || fail "unexpected stderr: $(cat err.txt)"
"$BIN/relief_check" . shot.pcx 200 150 || fail "last frame differs from the reference"

# A lone mask keeps the position; file names are found ignoring case.
mv fog.tbl FOG.TBL
printf '100 20 0\n2\n' > mouse2.txt
QUORVEL_MOUSE=mouse2.txt QUORVEL_SNAPSHOT=shot2.pcx "$BIN/quorvel" >/dev/null 2>err.txt || fail "FOG.TBL run: $(cat err.txt)"
"$BIN/relief_check" . shot2.pcx 50 20 || fail "lone-mask frame differs"

# Missing and wrong inputs stop before the display: message, status 1, no snapshot.
check_refused() {   # what, expected text in the message
  rm -f shot3.pcx
  set +e
  QUORVEL_MOUSE=mouse.txt QUORVEL_SNAPSHOT=shot3.pcx "$BIN/quorvel" >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$1: status $status"
  grep -q -- "$2" err.txt || fail "$1: message was: $(cat err.txt)"
  [ ! -e shot3.pcx ] || fail "$1: the display was touched"
  [ ! -s out.txt ] || fail "$1: printed $(cat out.txt)"
}
mv vf2.pcx keep.pcx
check_refused "missing colour picture" "vf2.pcx"
mv keep.pcx vf2.pcx
head -c $(( $(wc -c <vf2bw.pcx) / 2 )) vf2bw.pcx > short.pcx; mv vf2bw.pcx keepbw.pcx; mv short.pcx vf2bw.pcx
check_refused "truncated height picture" "vf2bw.pcx.*64000"
mv keepbw.pcx vf2bw.pcx
head -c 65534 FOG.TBL > fog.tbl; mv FOG.TBL keep.tbl
check_refused "short shade table" "fog.tbl.*65534"
mv keep.tbl FOG.TBL; rm -f fog.tbl

# A malformed mouse script: status 2, file and line named, before anything else.
printf '1 2 0\n1 2\n' > bad.txt
set +e
QUORVEL_MOUSE=bad.txt QUORVEL_SNAPSHOT=shot4.pcx "$BIN/quorvel" >/dev/null 2>err.txt
status=$?
set -e
[ "$status" -eq 2 ] || fail "bad script: status $status"
grep -q "bad.txt: line 2" err.txt || fail "bad script message: $(cat err.txt)"
[ ! -e shot4.pcx ] || fail "bad script: display touched"

# With no mouse script nothing can press the right button: the run says so
# once as it starts, with a script that would end it, and goes on until a
# signal, which ends it the usual way.
QUORVEL_SNAPSHOT=endless.pcx "$BIN/quorvel" >out.txt 2>err.txt &
endless=$!
note="quorvel: headless with no mouse script, nothing can press the right button: this run goes on until a signal ends it (Ctrl+C)."
for _ in $(seq 1200); do grep -qF "$note" err.txt && break; kill -0 "$endless" 2>/dev/null || break; sleep 0.1; done
grep -qF "$note" err.txt || { kill -KILL "$endless"; fail "no note that the run needs a signal: $(cat err.txt)"; }
kill -0 "$endless" 2>/dev/null || fail "the run without a mouse script ended by itself: $(cat err.txt)"
kill -INT "$endless"
set +e
wait "$endless"
status=$?
set -e
[ "$status" -eq 0 ] || fail "no mouse script, SIGINT: status $status, stderr: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "no mouse script, SIGINT: stdout was: $(cat out.txt)"
[ "$(grep -cF "$note" err.txt)" -eq 1 ] || fail "the note was not said exactly once: $(cat err.txt)"
grep -qF "QUORVEL_MOUSE=light.txt" err.txt || fail "the note gives no mouse script: $(cat err.txt)"
[ "$(wc -l <err.txt)" -eq 3 ] || fail "more than the note on stderr: $(cat err.txt)"
[ -s endless.pcx ] || fail "no mouse script, SIGINT: no snapshot of the last frame"

# An unknown backend is named.
set +e
QUORVEL_VIDEO=vga "$BIN/quorvel" >/dev/null 2>err.txt
status=$?
set -e
[ "$status" -ne 0 ] && grep -q QUORVEL_VIDEO err.txt || fail "unknown QUORVEL_VIDEO accepted"
echo "demo headless: ok"
