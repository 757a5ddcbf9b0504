#!/usr/bin/env bash
# harnex where no thread can be started (a process limit of 1, which also
# counts threads): the shade table is built on the one thread there is and
# is byte-identical to an unlimited run's; status 0, no abort.  Root is
# exempt from the limit, so as root the run is made as uid 65534.
source "$(dirname "$0")/common.bash"
cd "$WORK"
chmod 755 "$WORK"
"$BIN/make_test_picture" ramps picture.pcx >/dev/null
chmod 644 picture.pcx
mkdir unlimited limited
chmod 777 limited
(cd unlimited && "$BIN/harnex" ../picture.pcx </dev/null >/dev/null 2>err.txt) || fail "unlimited run: $(cat unlimited/err.txt)"

as_limited_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}
set +e
# The leak check at exit needs a thread of its own, which the limit forbids.
(cd limited && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
   as_limited_user bash -c 'ulimit -u 1; exec "$0" ../picture.pcx' "$BIN/harnex" </dev/null >out.txt 2>err.txt)
status=$?
set -e
[ "$status" -eq 0 ] || fail "limited run: status $status: $(cat limited/err.txt)"
cmp -s unlimited/FOG.TBL limited/FOG.TBL || fail "the table built without threads differs"
echo "thread limits: ok"
