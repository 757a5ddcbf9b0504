#!/usr/bin/env bash
# harnex and quorvel-import where no thread can be started (a process limit of 1, which also
# counts threads): the shade table and the imported pictures are made on
# the one thread there is and are byte-identical to an unlimited run's; status 0, no abort.  Root is
# exempt from the limit, so as root the run is made as uid 65534, with
# copies of the programs that user can reach.  The same files come from
# any QUORVEL_THREADS, from a run allowed one CPU, and from the importer's
# --threads beside a QUORVEL_THREADS it wins over; a QUORVEL_THREADS the
# importer cannot use stops it before it writes anything.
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

for threads in 1 3 256; do
  mkdir "threads-$threads"
  (cd "threads-$threads" && QUORVEL_THREADS=$threads "$BIN/harnex" ../picture.pcx </dev/null >/dev/null 2>err.txt) ||
    fail "harnex with QUORVEL_THREADS=$threads: $(cat "threads-$threads/err.txt")"
  cmp -s unlimited/FOG.TBL "threads-$threads/FOG.TBL" || fail "the table built with QUORVEL_THREADS=$threads differs"
  QUORVEL_THREADS=$threads "$BIN/quorvel-import" --quiet photo.png "imported-$threads" 2>err.txt ||
    fail "import with QUORVEL_THREADS=$threads: $(cat err.txt)"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do
    cmp -s "imported/$f" "imported-$threads/$f" || fail "the import made with QUORVEL_THREADS=$threads differs in $f"
  done
done
if command -v taskset >/dev/null && taskset -c 0 true 2>/dev/null; then
  mkdir one-cpu
  (cd one-cpu && taskset -c 0 "$BIN/harnex" ../picture.pcx </dev/null >/dev/null 2>err.txt) ||
    fail "harnex on one CPU: $(cat one-cpu/err.txt)"
  cmp -s unlimited/FOG.TBL one-cpu/FOG.TBL || fail "the table built on one CPU differs"
fi
QUORVEL_THREADS=2 "$BIN/quorvel-import" --quiet --threads 5 photo.png imported-both 2>err.txt ||
  fail "import with --threads 5 and QUORVEL_THREADS=2: $(cat err.txt)"
cmp -s imported/FOG.TBL imported-both/FOG.TBL || fail "the import made with --threads 5 differs"
for setting in 0 257 4x -1; do
  set +e
  QUORVEL_THREADS=$setting "$BIN/quorvel-import" photo.png refused >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "quorvel-import with QUORVEL_THREADS=$setting: status $status, not 2"
  [ "$(cat err.txt)" = "quorvel-import: QUORVEL_THREADS=$setting is not a whole number from 1 to 256" ] ||
    fail "quorvel-import with QUORVEL_THREADS=$setting said: $(cat err.txt)"
  [ ! -e refused ] || fail "quorvel-import with QUORVEL_THREADS=$setting wrote a folder"
done
echo "thread limits: ok"
