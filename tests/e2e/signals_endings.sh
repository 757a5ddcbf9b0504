#!/usr/bin/env bash
# SIGINT and SIGTERM end a run through its normal ending.
#
# The demo, on a mouse script whose last state never ends it, must finish
# its frame, go back to text mode (writing the snapshot), print its banner
# and end with status 0.  The generator, signalled while it builds its
# tables or while it waits for its key, must end without writing: message,
# status 1, the old FOG.TBL byte-identical, no temporary left.  `timeout`
# and the waits below are guards against a hang, never timing assertions.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir demo
"$BIN/demo_fixture" demo >/dev/null
printf '320 100 0\n' > forever.txt
banner='Quorvel - Coded By Telvorin (QEV)'

# Waits until process $1 has its own SIGINT and SIGTERM handlers, so the
# signal tests the program's handling and not the default action.
wait_for_handlers() {
  local mask
  for _ in $(seq 600); do
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || true
    if [ -n "$mask" ] && (( (0x$mask & 0x4002) == 0x4002 )); then return 0; fi
    kill -0 "$1" 2>/dev/null || return 0   # ended already; its status tells
    sleep 0.05
  done
  fail "process $1 never installed its signal handlers"
}

# Waits until process $1 blocks waiting for its standard input (the key
# wait): in read(0, ...) or in ppoll(), system calls 0 and 271.
wait_for_key_read() {
  for _ in $(seq 600); do
    local call
    call=$(cut -d' ' -f1,2 "/proc/$1/syscall" 2>/dev/null) || { sleep 1; return 0; }
    [ "$call" = "0 0x0" ] || [ "${call%% *}" = 271 ] && return 0
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  fail "process $1 never waited for its key"
}

# Waits for process $1 to end on its own, up to a generous guard; its status
# goes to $ended_status.
wait_for_end() {
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"
    fail "$2: still running long after the signal"
  fi
  set +e
  wait "$1"
  ended_status=$?
  set -e
}

for signal in INT TERM; do
  row="demo, SIG$signal"
  rm -f demo/shot.pcx
  (cd demo && QUORVEL_MOUSE=$WORK/forever.txt QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/quorvel" >out.txt 2>err.txt) &
  pid=$!
  wait_for_handlers "$pid"
  kill -"$signal" "$pid"
  wait_for_end "$pid" "$row"
  [ "$ended_status" -eq 0 ] || fail "$row: status $ended_status: $(cat demo/err.txt)"
  [ "$(cat demo/out.txt)" = "$banner" ] || fail "$row: printed $(cat demo/out.txt)"
  [ ! -s demo/err.txt ] || fail "$row: stderr: $(cat demo/err.txt)"
  "$BIN/relief_check" demo demo/shot.pcx 160 100 || fail "$row: the snapshot is not the last frame"
done

# Standard input that stays open with nothing to read, so the key wait waits.
mkfifo keys
exec 3<>keys
mkdir gen
cp demo/vf2.pcx gen/picture.pcx
printf 'the old table\n' > gen/FOG.TBL
cp gen/FOG.TBL old.tbl

check_generator_stopped() {   # ROW
  [ "$ended_status" -eq 1 ] || fail "$1: status $ended_status: $(cat gen.err)"
  grep -q "interrupted; FOG.TBL not written" gen.err || fail "$1: message: $(cat gen.err)"
  cmp -s old.tbl gen/FOG.TBL || fail "$1: FOG.TBL changed"
  [ "$(cd gen && ls -A | sort | tr '\n' ' ')" = "FOG.TBL picture.pcx shot.pcx " ] \
    || fail "$1: left behind: $(ls -A gen)"
  [ -s gen/shot.pcx ] || fail "$1: text mode was not restored (no snapshot)"
  rm -f gen/shot.pcx
}

for signal in INT TERM; do
  # At once: the signal lands while the tables are built (or, on a fast
  # machine, in the key wait that follows); either way nothing is written.
  row="generator, SIG$signal while it works"
  (cd gen && QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/harnex" picture.pcx <"$WORK/keys" >"$WORK/gen.out" 2>"$WORK/gen.err") &
  pid=$!
  wait_for_handlers "$pid"
  kill -"$signal" "$pid"
  wait_for_end "$pid" "$row"
  check_generator_stopped "$row"

  row="generator, SIG$signal while it waits for the key"
  (cd gen && QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/harnex" picture.pcx <"$WORK/keys" >"$WORK/gen.out" 2>"$WORK/gen.err") &
  pid=$!
  wait_for_key_read "$pid"
  kill -"$signal" "$pid"
  wait_for_end "$pid" "$row"
  check_generator_stopped "$row"
done

exec 3>&-

# The same run left alone ends normally and replaces the table.
(cd gen && "$BIN/harnex" picture.pcx </dev/null >/dev/null 2>"$WORK/gen.err") || fail "plain run: $(cat gen.err)"
[ "$(stat -c %s gen/FOG.TBL)" -eq 65535 ] || fail "plain run: FOG.TBL is not 65535 bytes"
echo "signals: ok"
