#!/usr/bin/env bash
# harnex and quorvel-import where no thread can be started (a process limit of 1, which also
# counts threads): the shade table and the imported pictures are made on
# the one thread there is and are byte-identical to an unlimited run's; status 0, no abort.  Root is
# exempt from the limit, so as root the run is made as uid 65534, with
# copies of the programs that user can reach.
source "$(dirname "$0")/common.bash"
cd "$WORK"
chmod 755 "$WORK"
copy_programs_for_other_user "$WORK/bin" harnex quorvel-import
"$BIN/make_test_picture" ramps picture.pcx >/dev/null
chmod 644 picture.pcx
mkdir unlimited limited
chmod 777 limited
(cd unlimited && "$BIN/harnex" ../picture.pcx </dev/null >/dev/null 2>err.txt) || fail "unlimited run: $(cat unlimited/err.txt)"

set +e
# The leak check at exit needs a thread of its own, which the limit forbids.
(cd limited && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
   as_other_user bash -c 'ulimit -u 1; exec "$0" ../picture.pcx' "$WORK/bin/harnex" </dev/null >out.txt 2>err.txt)
status=$?
set -e
[ "$status" -eq 0 ] || fail "limited run: status $status: $(cat limited/err.txt)"
cmp -s unlimited/FOG.TBL limited/FOG.TBL || fail "the table built without threads differs"

"$BIN/make_test_photo" png photo.png 480 300 >/dev/null
chmod 644 photo.png
"$BIN/quorvel-import" photo.png imported >/dev/null 2>err.txt || fail "unlimited import: $(cat err.txt)"
set +e
(cd limited && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
   as_other_user bash -c 'ulimit -u 1; exec "$0" ../photo.png imported' "$WORK/bin/quorvel-import" \
   </dev/null >out.txt 2>err.txt)
status=$?
set -e
[ "$status" -eq 0 ] || fail "limited import: status $status: $(cat limited/err.txt)"
for f in vf2.pcx vf2bw.pcx FOG.TBL; do
  cmp -s "imported/$f" "limited/imported/$f" || fail "the import made without threads differs in $f"
done
echo "thread limits: ok"
