#!/usr/bin/env bash
# quorvel-import under an address-space limit (ulimit -v) with the largest
# photos it accepts, 10000 x 5000 (50,000,000 pixels): a PNG, one with
# transparency, a baseline JPEG turned by its orientation tag, a
# progressive JPEG and a GIF.  Just above the peak importer/photo.h
# states, each is imported, and byte for byte as without a limit (fewer
# helper threads start; the files are the same); the PNGs and the baseline
# JPEG, read reduced, within a fraction of what the whole picture takes.
# Far below the peak of the progressive JPEG and the GIF, which hold their
# pictures whole, the import ends with "not enough memory for a 10000 x
# 5000 picture", status 1, no abort, and the folder as it was.  The PNG's
# peak resident memory, as getrusage reports it for the child, stays far
# under its 150 MB of pixels.
source "$(dirname "$0")/common.bash"
case "${QUORVEL_SANITIZE:-}" in
  [Oo][Nn]|1|[Tt][Rr][Uu][Ee]|[Yy][Ee][Ss])
    # The sanitizers reserve terabytes of address space for their shadow.
    echo "import memory: not run under the sanitizers"
    exit 0 ;;
esac
cd "$WORK"
"$BIN/make_test_photo" png big.png 10000 5000
"$BIN/make_test_photo" png-alpha alpha.png 10000 5000
"$BIN/make_test_photo" gif big.gif 10000 5000
"$BIN/make_test_photo" jpeg turned.jpeg 10000 5000 6
"$BIN/make_test_photo" jpeg-progressive progressive.jpeg 10000 5000

# Runs quorvel-import PHOTO FOLDER in $WORK under a limit of MIB mebibytes,
# without core dumps.
import_limited() {   # MIB PHOTO FOLDER
  local kib=$(($1 * 1024))
  shift
  run_in . bash -c 'ulimit -c 0 && ulimit -v "$0" && exec "$@"' "$kib" "$BIN/quorvel-import" "$@"
}

# PHOTO:MIB, MIB being photo.h's address-space figure for that kind of
# photo with a margin for the program's own mappings and a thread or two.
for case in big.png:48 alpha.png:48 turned.jpeg:64 progressive.jpeg:368 big.gif:256; do
  photo=${case%%:*} limit=${case##*:}
  "$BIN/quorvel-import" "$photo" "free-$photo" >/dev/null 2>&1 || fail "$photo: the import fails without a limit"
  import_limited "$limit" "$photo" "limited-$photo"
  [ "$status" -eq 0 ] || fail "$photo under ulimit -v of $limit MiB: status $status: $(cat "$WORK/err.txt")"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do
    cmp -s "free-$photo/$f" "limited-$photo/$f" || fail "$photo: $f made under the limit differs"
  done
done

# Far below: not even the pixels fit.  The folder keeps its old files.
for photo in big.gif progressive.jpeg; do
  mkdir "short-$photo"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do echo "old $f" >"short-$photo/$f"; done
  import_limited 112 "$photo" "short-$photo"
  [ "$status" -eq 1 ] || fail "$photo far below the peak: status $status, not 1: $(cat "$WORK/err.txt")"
  grep -qF "quorvel-import: $photo: not enough memory for a 10000 x 5000 picture; nothing written" "$WORK/err.txt" ||
    fail "$photo far below the peak: message: $(cat "$WORK/err.txt")"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do
    [ "$(cat "short-$photo/$f")" = "old $f" ] || fail "$photo far below the peak: $f was replaced"
  done
  [ "$(ls -A "short-$photo" | wc -l)" -eq 3 ] || fail "$photo far below the peak: left $(ls -A "short-$photo")"
  [ ! -e core ] || fail "$photo far below the peak: a core file"
done
# The PNG read row by row: its peak resident size (the child's ru_maxrss,
# in KiB) beside the 146 MiB of its pixels and its file of about 15 MiB.
peak_kib() {   # COMMAND...
  /usr/bin/python3 -c '
import os, sys
child = os.fork()
if child == 0:
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2): os.dup2(null, fd)
    os.execv(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(child, 0)
print(usage.ru_maxrss if status == 0 else -1)' "$@"
}
for photo in big.png alpha.png; do
  peak=$(peak_kib "$BIN/quorvel-import" "$photo" "peak-$photo")
  [ "$peak" -gt 0 ] || fail "$photo: the import failed when its peak was measured"
  [ "$peak" -lt $((64 * 1024)) ] || fail "$photo: peak resident size $peak KiB, not under 64 MiB: the picture was held whole"
  cmp -s "peak-$photo/vf2.pcx" "free-$photo/vf2.pcx" || fail "$photo: vf2.pcx differs from the first import's"
done
echo "import memory: ok"
