#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP end a run through its normal ending, however
# many arrive at once; other fatal signals leave no temporary behind.
#
# The demo, on a mouse script whose last state never ends it, must finish
# its frame, go back to text mode (writing the snapshot), print its banner
# and end with status 0.  The generator, signalled while it builds its
# tables or while it waits for its key, must end without writing: message,
# status 1, the old FOG.TBL byte-identical, no temporary left.  The
# importer, signalled while it writes its files, must leave the folder as
# it was: status 1 and its message for a quit signal, the signal's own
# status for another, no temporary either way.  `timeout` and the waits
# below are guards against a hang, never timing assertions.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir demo
"$BIN/demo_fixture" demo >/dev/null
printf '320 100 0\n' > forever.txt
banner='Quorvel - Coded By Telvorin (QEV)'

# How long a wait below may take before it counts as a hang: generous, as
# the sanitizer builds on a loaded machine are many times slower.
guard_seconds=120

# Waits until process $1 has its own SIGHUP, SIGINT and SIGTERM handlers
# (bits 1, 2 and 15 of the caught mask), so the signal tests the program's
# handling and not the default action.  The program's name is read before
# the mask: a subshell just forked still has the shell's own handlers, and
# a mask read then, with the name read after the exec, would pass while
# the program has none yet.
wait_for_handlers() {
  local mask exe deadline=$((SECONDS + guard_seconds))
  while ((SECONDS < deadline)); do
    exe=$(readlink "/proc/$1/exe" 2>/dev/null) || true
    if [ "${exe##*/}" = quorvel ] || [ "${exe##*/}" = harnex ] || [ "${exe##*/}" = quorvel-import ]; then
      mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || true
      if [ -n "$mask" ] && (( (0x$mask & 0x4003) == 0x4003 )); then return 0; fi
    fi
    kill -0 "$1" 2>/dev/null || return 0   # ended already; its status tells
    sleep 0.05
  done
  fail "process $1 never installed its signal handlers"
}

# Waits until process $1 blocks waiting for its standard input (the key
# wait): in read(0, ...) or in ppoll(), system calls 0 and 271.
wait_for_key_read() {
  local call deadline=$((SECONDS + guard_seconds))
  while ((SECONDS < deadline)); do
    call=$(cut -d' ' -f1,2 "/proc/$1/syscall" 2>/dev/null) || call=""
    [ "$call" = "0 0x0" ] || [ "${call%% *}" = 271 ] && return 0
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  fail "process $1 never waited for its key"
}

# What process $1 is doing, for a hang's message: each thread's system
# call and signal masks, and its stacks when gdb is there.
describe_process() {
  local task
  for task in /proc/"$1"/task/*; do
    printf 'thread %s: system call %s, %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/syscall" 2>/dev/null)" \
      "$(grep -E '^Sig(Pnd|Blk)' "$task/status" 2>/dev/null | tr '\t\n' '  ')"
  done
  grep -E '^(ShdPnd|SigIgn|SigCgt)' "/proc/$1/status" 2>/dev/null | tr '\t\n' '  '
  if command -v gdb >/dev/null; then
    echo
    timeout 60 gdb -p "$1" -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)' || true
  fi
}

# Waits for process $1 to end on its own, up to the guard; its status goes
# to $ended_status.
wait_for_end() {   # PID ROW [SIGNAL to send again while it waits for its key]
  local deadline=$((SECONDS + guard_seconds))
  while ((SECONDS < deadline)); do
    kill -0 "$1" 2>/dev/null || break
    if [ -n "${3:-}" ] && [ "$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null)" = 271 ]; then
      kill -"$3" "$1" 2>/dev/null || true
    fi
    sleep 0.05
  done
  if kill -0 "$1" 2>/dev/null; then
    local where
    where=$(describe_process "$1")
    kill -KILL "$1"
    fail "$2: still running long after the signal; $where"
  fi
  set +e
  wait "$1"
  ended_status=$?
  set -e
}

# Sends signal $2 to process $1 twice at once, as `timeout` and a double
# Ctrl+C do.  A quick ending may be over, and the process reaped, before
# the second goes: only the first must find it (the status tells the rest).
signal_twice() {   # PID SIGNAL
  kill -"$2" "$1"
  kill -"$2" "$1" 2>/dev/null || true
}

check_demo_ended_normally() {   # ROW
  [ "$ended_status" -eq 0 ] || fail "$1: status $ended_status: $(cat demo/err.txt)"
  [ "$(cat demo/out.txt)" = "$banner" ] || fail "$1: printed $(cat demo/out.txt)"
  [ ! -s demo/err.txt ] || fail "$1: stderr: $(cat demo/err.txt)"
  "$BIN/relief_check" demo demo/shot.pcx 160 100 || fail "$1: the snapshot is not the last frame"
}

# Once, and twice at once (as `timeout` and a double Ctrl+C send them): the
# second must not cut the ending short.
for signal in INT TERM HUP; do
  for times in 1 2; do
    row="demo, SIG$signal x$times"
    rm -f demo/shot.pcx
    (cd demo && QUORVEL_MOUSE=$WORK/forever.txt QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/quorvel" >out.txt 2>err.txt) &
    pid=$!
    wait_for_handlers "$pid"
    if [ "$times" -eq 1 ]; then kill -"$signal" "$pid"; else signal_twice "$pid" "$signal"; fi
    wait_for_end "$pid" "$row"
    check_demo_ended_normally "$row"
  done
done

# A second SIGTERM while the ending is under way: standard output is a pipe
# kept full, so the banner's write waits until the second signal has come.
row="demo, a second SIGTERM while it prints its banner"
rm -f demo/shot.pcx
mkfifo out.fifo
exec 5<>out.fifo
dd if=/dev/zero bs=65536 count=1 >&5 2>/dev/null   # a pipe holds 64 KiB
(cd demo && QUORVEL_MOUSE=$WORK/forever.txt QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/quorvel" >"$WORK/out.fifo" 2>err.txt) &
pid=$!
wait_for_handlers "$pid"
kill -TERM "$pid"
blocked=false
deadline=$((SECONDS + guard_seconds))
while ((SECONDS < deadline)); do   # write(1, ...) is system call 1
  if [ "$(cut -d' ' -f1,2 "/proc/$pid/syscall" 2>/dev/null)" = "1 0x1" ]; then blocked=true; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if ! $blocked; then
  wait_for_end "$pid" "$row"
  fail "$row: the banner's write never waited (status $ended_status: $(cat demo/err.txt))"
fi
kill -TERM "$pid"
sleep 0.2
kill -0 "$pid" 2>/dev/null || fail "$row: the second SIGTERM ended the process"
dd bs=65536 count=1 iflag=fullblock of=/dev/null <&5 2>/dev/null
IFS= read -r -t "$guard_seconds" printed <&5 || printed=""
exec 5>&-
wait_for_end "$pid" "$row"
[ "$ended_status" -eq 0 ] && [ "$printed" = "$banner" ] || fail "$row: status $ended_status, printed '$printed'"
"$BIN/relief_check" demo demo/shot.pcx 160 100 || fail "$row: the snapshot is not the last frame"

# `timeout` itself: SIGTERM to the child, then to its whole group.
for run in 1 2 3; do
  row="demo under timeout, run $run"
  rm -f demo/shot.pcx
  set +e
  (cd demo && QUORVEL_MOUSE=$WORK/forever.txt QUORVEL_SNAPSHOT=shot.pcx \
     timeout --preserve-status 0.5 "$BIN/quorvel" >out.txt 2>err.txt)
  ended_status=$?
  set -e
  check_demo_ended_normally "$row"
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

# ThreadSanitizer's runtime holds a signal until the thread's next library
# call, and now and then (about 1 run in 100, start-up signals only, never
# in a plain build) it never hands it on.  A generator that had its quit
# would never reach the key wait, so one seen there has lost the signal:
# under that runtime only, it is sent again, which is what a person would
# do.  A second quit signal after a first one that did arrive changes
# nothing while the program still calls on the host.
again_in_key_wait=""
for signal in INT TERM HUP; do
  [ -n "${TSAN_OPTIONS:-}" ] && again_in_key_wait=$signal
  # At once: the signal lands while the tables are built (or, on a fast
  # machine, in the key wait that follows); either way nothing is written.
  row="generator, SIG$signal while it works"
  (cd gen && QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/harnex" picture.pcx <"$WORK/keys" >"$WORK/gen.out" 2>"$WORK/gen.err") &
  pid=$!
  wait_for_handlers "$pid"
  kill -"$signal" "$pid"
  wait_for_end "$pid" "$row" "$again_in_key_wait"
  check_generator_stopped "$row"

  row="generator, SIG$signal while it waits for the key"
  (cd gen && QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/harnex" picture.pcx <"$WORK/keys" >"$WORK/gen.out" 2>"$WORK/gen.err") &
  pid=$!
  wait_for_key_read "$pid"
  kill -"$signal" "$pid"
  wait_for_end "$pid" "$row"
  check_generator_stopped "$row"

  row="generator, SIG$signal twice while it waits for the key"
  (cd gen && QUORVEL_SNAPSHOT=shot.pcx exec "$BIN/harnex" picture.pcx <"$WORK/keys" >"$WORK/gen.out" 2>"$WORK/gen.err") &
  pid=$!
  wait_for_key_read "$pid"
  signal_twice "$pid" "$signal"
  wait_for_end "$pid" "$row"
  check_generator_stopped "$row"
done

# Other fatal signals end the run as they always would (the status tells
# the signal), but the temporary beside FOG.TBL goes first.
ulimit -c 0   # SIGXCPU would leave a core file beside the table
for signal in USR1 ALRM XCPU PIPE; do
  row="generator, SIG$signal while it waits for the key"
  (cd gen && exec "$BIN/harnex" picture.pcx <"$WORK/keys" >"$WORK/gen.out" 2>"$WORK/gen.err") &
  pid=$!
  wait_for_key_read "$pid"
  kill -"$signal" "$pid"
  wait_for_end "$pid" "$row"
  [ "$ended_status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$row: status $ended_status: $(cat gen.err)"
  cmp -s old.tbl gen/FOG.TBL || fail "$row: FOG.TBL changed"
  [ "$(cd gen && ls -A | sort | tr '\n' ' ')" = "FOG.TBL picture.pcx " ] || fail "$row: left behind: $(ls -A gen)"
done

exec 3>&-

# The same run left alone ends normally and replaces the table.
(cd gen && "$BIN/harnex" picture.pcx </dev/null >/dev/null 2>"$WORK/gen.err") || fail "plain run: $(cat gen.err)"
[ "$(stat -c %s gen/FOG.TBL)" -eq 65535 ] || fail "plain run: FOG.TBL is not 65535 bytes"
# The importer in the middle of writing its set: vf2bw.pcx is a FIFO whose
# pipe this test keeps full, so the import waits in its write (system call
# 1 on the FIFO's descriptor) for as long as the test likes.  vf2.pcx's
# temporary is on disk by then.  The pipe is drained once the signal is
# sent, so a quit request is seen at the step after that write.
"$BIN/make_test_photo" png photo.png 160 100 || fail "make_test_photo"
# Waits until process $1 waits in a write to the FIFO $2.
wait_for_fifo_write() {
  local call fd deadline=$((SECONDS + guard_seconds))
  while ((SECONDS < deadline)); do
    call=$(cut -d' ' -f1,2 "/proc/$1/syscall" 2>/dev/null) || call=""
    if [ "${call%% *}" = 1 ]; then
      fd=$((${call#* }))
      [ "$(readlink "/proc/$1/fd/$fd" 2>/dev/null)" = "$2" ] && return 0
    fi
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  fail "process $1 never waited in its write to $2"
}
for case in INT:1 TERM:1 HUP:1 USR1:138; do
  signal=${case%%:*} expected=${case#*:}
  for times in 1 2; do
    [ "$expected" -eq 1 ] || [ "$times" -eq 1 ] || continue
    row="importer, SIG$signal x$times while it writes"
    rm -rf imp
    mkdir imp
    printf 'old picture' > imp/vf2.pcx
    printf 'old table' > imp/FOG.TBL
    mkfifo imp/vf2bw.pcx
    exec 4<>imp/vf2bw.pcx
    dd if=/dev/zero bs=65536 count=1 >&4 2>/dev/null   # a pipe holds 64 KiB
    "$BIN/quorvel-import" photo.png imp </dev/null >imp.out 2>imp.err &
    pid=$!
    wait_for_handlers "$pid"
    wait_for_fifo_write "$pid" "$(readlink -f imp/vf2bw.pcx)"
    kill -0 "$pid" 2>/dev/null || fail "$row: the import ended before the signal: $(cat imp.err)"
    if [ "$times" -eq 1 ]; then kill -"$signal" "$pid"; else signal_twice "$pid" "$signal"; fi
    dd bs=65536 count=1 iflag=fullblock of=/dev/null <&4 2>/dev/null
    wait_for_end "$pid" "$row"
    exec 4>&-
    [ "$ended_status" -eq "$expected" ] || fail "$row: status $ended_status, not $expected: $(cat imp.err)"
    if [ "$expected" -eq 1 ]; then
      [ "$(cat imp.err)" = "quorvel-import: interrupted before imp was written; nothing in imp was changed" ] ||
        fail "$row: message: $(cat imp.err)"
    fi
    [ "$(ls -A imp | sort | tr '\n' ' ')" = "FOG.TBL vf2.pcx vf2bw.pcx " ] || fail "$row: left behind: $(ls -A imp)"
    [ "$(cat imp/vf2.pcx)" = "old picture" ] && [ "$(cat imp/FOG.TBL)" = "old table" ] || fail "$row: an old file changed"
    [ -p imp/vf2bw.pcx ] || fail "$row: the FIFO was replaced"
  done
done
echo "signals: ok"
