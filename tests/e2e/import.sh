#!/usr/bin/env bash
# quorvel-import end to end: each format becomes a folder the demo runs in,
# whose FOG.TBL is byte for byte what harnex writes for its vf2.pcx; files
# already there are replaced (ignoring case, as the demo finds them); and a
# table of bad inputs each gives status 1, a message naming the file and no
# change at all on disk.  The three files are one set: a full disk, a
# rename the system refuses or a signal during the write leaves the old set
# (or, past the last rename, the new one), no temporary, and no folder made
# for it.
source "$(dirname "$0")/common.bash"
cd "$WORK"
import="$BIN/quorvel-import"

for format in png jpeg gif webp; do
  "$BIN/make_test_photo" "$format" "photo.$format" 480 300 || fail "make_test_photo $format"
  "$import" "photo.$format" "out-$format" >out.txt 2>err.txt || fail "$format: status $?: $(cat err.txt)"
  [ -s out.txt ] && fail "$format: printed on standard output: $(cat out.txt)"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do [ -f "out-$format/$f" ] || fail "$format: no $f"; done
  [ "$(stat -c %s "out-$format/FOG.TBL")" -eq 65535 ] || fail "$format: FOG.TBL is not 65,535 bytes"
  # harnex on the imported colour picture writes the same table.
  mkdir "harnex-$format"
  cp "out-$format/vf2.pcx" "harnex-$format/"
  (cd "harnex-$format" && "$BIN/harnex" vf2.pcx </dev/null >/dev/null 2>err.txt) || fail "$format: harnex: $(cat "harnex-$format/err.txt")"
  cmp -s "out-$format/FOG.TBL" "harnex-$format/FOG.TBL" || fail "$format: FOG.TBL differs from harnex's"
done

# The demo runs in the folder, headless, and draws what the rules give.
printf '320 100 0\n200 60 0\n200 60 2\n' > mouse.txt
(cd out-jpeg && QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=../shot.pcx "$BIN/quorvel" >../demo.txt 2>../err.txt) \
  || fail "quorvel in the imported folder: status $?: $(cat err.txt)"
grep -q 'Quorvel - Coded By' demo.txt || fail "quorvel did not end normally"
"$BIN/relief_check" out-jpeg shot.pcx 100 60 >/dev/null || fail "the lit frame differs from the rules"

# A 320 x 200, 256-colour PCX keeps its pixels and palette: vf2.pcx is the
# file itself, FOG.TBL is harnex's for it, the demo lights it by the rules,
# --relief and --height reach only the heights, --fit has nothing to fit,
# and --dither is refused.  The page's entry, given the file alone, writes
# the same three files.  Any other PCX is a photo: a 24-bit PCX gives
# exactly what the PNG of the same pixels gives.
"$BIN/make_test_photo" pcx8 own.pcx 320 200 || fail "make_test_photo pcx8"
"$import" own.pcx out-own >out.txt 2>err.txt || fail "own PCX: status $?: $(cat err.txt)"
cmp -s own.pcx out-own/vf2.pcx || fail "own PCX: vf2.pcx is not the picture itself"
mkdir harnex-own && cp own.pcx harnex-own/
(cd harnex-own && "$BIN/harnex" own.pcx </dev/null >/dev/null 2>err.txt) || fail "own PCX: harnex: $(cat harnex-own/err.txt)"
cmp -s out-own/FOG.TBL harnex-own/FOG.TBL || fail "own PCX: FOG.TBL differs from harnex's"
(cd out-own && QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=../own-shot.pcx "$BIN/quorvel" >../demo.txt 2>../err.txt) \
  || fail "quorvel on an own PCX: status $?: $(cat err.txt)"
"$BIN/relief_check" out-own own-shot.pcx 100 60 >/dev/null || fail "own PCX: the lit frame differs from the rules"
while IFS='|' read -r options same different; do
  rm -rf opt && "$import" $options own.pcx opt 2>err.txt || fail "own PCX $options: $(cat err.txt)"
  for f in $same; do cmp -s "opt/$f" "out-own/$f" || fail "own PCX $options: $f changed"; done
  for f in $different; do cmp -s "opt/$f" "out-own/$f" && fail "own PCX $options: $f did not change"; done
  cmp -s opt/vf2.pcx own.pcx || fail "own PCX $options: vf2.pcx is not the picture itself"
done <<'CASES'
--fit pad|vf2.pcx vf2bw.pcx FOG.TBL|
--relief 1|vf2.pcx FOG.TBL|vf2bw.pcx
--height photo.png|vf2.pcx FOG.TBL|vf2bw.pcx
CASES
"$import" --height photo.png own.pcx opt-height 2>err.txt && cmp -s opt-height/vf2bw.pcx out-png/vf2bw.pcx \
  || fail "own PCX --height photo.png: not the heights of photo.png: $(cat err.txt)"
status=0; "$import" --dither own.pcx dithered-own >out.txt 2>err.txt || status=$?
[ "$status" -eq 2 ] && [ ! -e dithered-own ] &&
  grep -q "^quorvel-import: own.pcx: a 320 x 200, 256-colour PCX keeps its own pixels and palette, so --dither does not apply to it (leave it out); nothing written$" err.txt \
  || fail "own PCX --dither: status $status: $(cat err.txt)"
mkdir page-own && cp own.pcx page-own/
(cd page-own && "$BIN/import_pixels" own.pcx >../out.txt 2>../err.txt) || fail "page, own PCX: status $?: $(cat err.txt)"
grep -q "^quorvel-import: own.pcx (320 x 200) -> vf2.pcx, vf2bw.pcx, FOG.TBL$" out.txt || fail "page, own PCX: said $(cat out.txt)"
for f in vf2.pcx vf2bw.pcx FOG.TBL; do cmp -s "page-own/$f" "out-own/$f" || fail "page, own PCX: $f differs from the native import's"; done
"$BIN/make_test_photo" pcx24 photo24.pcx 480 300 || fail "make_test_photo pcx24"
"$import" photo24.pcx out-24 2>err.txt || fail "24-bit PCX: $(cat err.txt)"
mkdir page-24 && cp photo24.pcx page-24/
(cd page-24 && "$BIN/import_pixels" photo24.pcx >/dev/null 2>../err.txt) || fail "page, 24-bit PCX: $(cat err.txt)"
for f in vf2.pcx vf2bw.pcx FOG.TBL; do
  cmp -s "out-24/$f" "out-png/$f" || fail "24-bit PCX: $f is not what the PNG gives"
  cmp -s "page-24/$f" "out-png/$f" || fail "page, 24-bit PCX: $f is not what the PNG gives"
done
"$BIN/make_test_photo" pcx8 photo8.pcx 480 300 || fail "make_test_photo pcx8 480 x 300"
"$import" photo8.pcx out-8 2>err.txt || fail "8-bit PCX of another size: $(cat err.txt)"
cmp -s out-8/vf2.pcx photo8.pcx && fail "8-bit PCX of another size: kept as it is"
[ "$(stat -c %s out-8/FOG.TBL)" -eq 65535 ] || fail "8-bit PCX of another size: no table"

# Options reach the files: pad leaves black bars, a separate height picture is used.
"$import" --fit pad photo.png padded 2>err.txt || fail "--fit pad: $(cat err.txt)"
cmp -s padded/vf2.pcx out-png/vf2.pcx && fail "--fit pad gave the cropped picture"
"$import" --height photo.gif --relief 0.25 --smooth 0 photo.png heights 2>err.txt || fail "--height: $(cat err.txt)"
cmp -s heights/vf2bw.pcx out-png/vf2bw.pcx && fail "--height made no difference to vf2bw.pcx"
"$import" --dither photo.png dithered 2>err.txt || fail "--dither: $(cat err.txt)"
cmp -s dithered/vf2.pcx out-png/vf2.pcx && fail "--dither made no difference"
# Any number of threads writes the same files, dithered, for a photo read
# reduced (a JPEG large enough for 1/2).
"$BIN/make_test_photo" jpeg large.jpeg 1280 960 || fail "make_test_photo jpeg 1280 x 960"
for threads in 1 2 3 8; do
  QUORVEL_THREADS=$threads "$import" --dither large.jpeg "threads-$threads" 2>err.txt ||
    fail "--dither on $threads threads: $(cat err.txt)"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do
    cmp -s "threads-$threads/$f" threads-1/$f || fail "--dither: $f on $threads threads differs from one thread's"
  done
done

# Every import that succeeds ends with one line saying what it wrote, off
# a terminal too, unless --quiet; the files are the same either way.
while IFS='|' read -r args folder said; do
  "$import" $args "$folder" >out.txt 2>err.txt || fail "'$args': status $?: $(cat err.txt)"
  [ ! -s out.txt ] || fail "'$args': printed on standard output: $(cat out.txt)"
  if [ -z "$said" ]; then
    [ ! -s err.txt ] || fail "'$args': said $(cat err.txt)"
  else
    [ "$(wc -l <err.txt)" -eq 1 ] && grep -qx "quorvel-import: $said in [0-9]*\.[0-9] s" err.txt || fail "'$args': said $(cat err.txt)"
  fi
done <<'CASES'
photo.png|said-png|photo.png (480 x 300) -> said-png/: vf2.pcx, vf2bw.pcx, FOG.TBL
own.pcx|said-own|own.pcx (320 x 200, its pixels and palette kept) -> said-own/: vf2.pcx, vf2bw.pcx, FOG.TBL
--quiet photo.png|quiet-png|
--quiet own.pcx|quiet-own|
CASES
for f in vf2.pcx vf2bw.pcx FOG.TBL; do
  cmp -s quiet-png/$f out-png/$f && cmp -s said-png/$f out-png/$f && cmp -s quiet-own/$f out-own/$f || fail "--quiet changed $f"
done

# Existing files are replaced, found as the demo finds them.
mkdir again
printf 'old' > again/fog.tbl
printf 'old' > again/VF2.PCX
"$import" photo.png again 2>err.txt || fail "import over old files: $(cat err.txt)"
[ "$(ls again | sort | tr '\n' ' ')" = "VF2.PCX fog.tbl vf2bw.pcx " ] || fail "names after replacing: $(ls again)"
cmp -s again/fog.tbl out-png/FOG.TBL || fail "the old fog.tbl was not replaced by the table"
cmp -s again/VF2.PCX out-png/vf2.pcx || fail "the old VF2.PCX was not replaced by the picture"

# Bad input: status 1, the file named, nothing written or changed.
mkdir a-folder
printf 'just some text\n' > text.png
head -c 2000 photo.jpeg > truncated.jpeg
head -c 3000 photo.png > truncated.png
"$BIN/make_test_photo" png-header zero.png 0 0
"$BIN/make_test_photo" png-header huge.png 30000 30000
{ printf 'BM'; head -c 100 /dev/zero; } > picture.bmp
cp own.pcx planes2.pcx && printf '\002' | dd of=planes2.pcx bs=1 seek=65 conv=notrunc status=none
cp own.pcx nomarker.pcx && printf '\000' | dd of=nomarker.pcx bs=1 seek=$(( $(stat -c %s own.pcx) - 769 )) conv=notrunc status=none
head -c 20000 photo24.pcx > truncated24.pcx
mkdir keep
printf 'old table' > keep/FOG.TBL
for case in "text.png:not a PNG, JPEG, GIF or WebP" "truncated.jpeg:truncated" "truncated.png:truncated" \
            "a-folder:folder" "zero.png:PNG" "huge.png:30000 x 30000 pixels" "missing.png:No such file" \
            "picture.bmp:a BMP picture; quorvel-import reads PNG, JPEG, GIF, WebP and PCX pictures: save it as one of those first" \
            "planes2.pcx:a PCX picture of 8 bits a pixel in 2 planes, which quorvel-import does not read" \
            "nomarker.pcx:a PCX picture of 8 bits a pixel without its 256-colour palette" \
            "truncated24.pcx:truncated ([0-9]* of its 300 rows)"; do
  file=${case%%:*} reason=${case#*:}
  for target in fresh keep; do
    status=0
    "$import" "$file" "$target" >out.txt 2>err.txt || status=$?
    [ "$status" -eq 1 ] || fail "$file: status $status, not 1"
    grep -q "^quorvel-import: $file: .*$reason" err.txt || fail "$file: message does not name the file and '$reason': $(cat err.txt)"
    [ -s out.txt ] && fail "$file: printed on standard output"
  done
  [ -e fresh ] && fail "$file: created the folder"
  [ "$(ls keep)" = "FOG.TBL" ] || fail "$file: changed the folder: $(ls keep)"
  [ "$(cat keep/FOG.TBL)" = "old table" ] || fail "$file: changed the old table"
done
# The page's PCX form refuses what is not a PCX it reads, saying what it is.
for case in "photo.jpeg:a JPEG picture, not a PCX" "text.png:not a PCX picture" "planes2.pcx:a PCX picture of 8 bits a pixel in 2 planes"; do
  file=${case%%:*} reason=${case#*:}
  status=0; (cd keep && "$BIN/import_pixels" "../$file") >out.txt 2>err.txt || status=$?
  [ "$status" -eq 1 ] && grep -q "^quorvel-import: ../$file: $reason.*; nothing written$" err.txt || fail "page, $file: status $status: $(cat err.txt)"
  [ "$(ls keep)" = "FOG.TBL" ] && [ "$(cat keep/FOG.TBL)" = "old table" ] || fail "page, $file: changed the folder: $(ls keep)"
done
status=0; "$import" --height text.png photo.png fresh 2>err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "text.png" err.txt && [ ! -e fresh ] || fail "a bad --height picture: status $status: $(cat err.txt)"
printf 'x' > not-a-folder
status=0; "$import" photo.png not-a-folder 2>err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "not-a-folder.*not a folder" err.txt || fail "folder that is a file: status $status: $(cat err.txt)"

# The three are one set.  `same_as_before DIR` checks the old set laid by
# `lay_old_set DIR`: every byte, the FIFO kept, nothing more.
lay_old_set() { mkdir "$1"; printf 'old picture' > "$1/vf2.pcx"; printf 'old table' > "$1/FOG.TBL"; }
same_as_before() {   # DIR WHAT [EXTRA-NAME]
  local expected="FOG.TBL vf2.pcx ${3:-}"
  [ "$(ls -A "$1" | sort | tr '\n' ' ')" = "$(echo $expected | tr ' ' '\n' | sort | tr '\n' ' ')" ] \
    || fail "$2: the folder holds $(ls -A "$1" | tr '\n' ' ')"
  [ "$(cat "$1/vf2.pcx")" = "old picture" ] && [ "$(cat "$1/FOG.TBL")" = "old table" ] || fail "$2: an old file changed"
}

# A rename the system refuses: FOG.TBL is a mount point (a file bound over
# it), so the old table cannot be set aside or replaced.  Root only.
lay_old_set busy
printf 'x' > bound
if mount --bind bound busy/FOG.TBL 2>/dev/null; then
  status=0; "$import" photo.png busy 2>err.txt || status=$?
  umount busy/FOG.TBL
  [ "$status" -eq 1 ] || fail "FOG.TBL a mount point: status $status"
  grep -q "^quorvel-import: .*busy/FOG.TBL.*; nothing in busy was changed" err.txt || fail "FOG.TBL a mount point: $(cat err.txt)"
  same_as_before busy "FOG.TBL a mount point"
else
  echo "import: no bind mount here (not root?): the refused rename is left to durable_set_test" >&2
fi

# A full disk, into a new folder two levels deep and into the old set's.
mkdir small
if mount -t tmpfs -o size=100k tmpfs small 2>/dev/null; then
  status=0; "$import" photo.png small/new/deeper 2>err.txt || status=$?
  [ "$status" -eq 1 ] && grep -q "^quorvel-import: small/new/deeper/.*No space left on device; nothing was written, and small/new, made for it, was removed again" err.txt \
    || { umount small; fail "full disk, new folder: status $status: $(cat err.txt)"; }
  left=$(ls -A small)
  printf 'old picture' > small/vf2.pcx && printf 'old table' > small/FOG.TBL
  status=0; "$import" photo.png small 2>err.txt || status=$?
  state=$(ls -A small | sort | tr '\n' ' ')$(cat small/vf2.pcx small/FOG.TBL)
  umount small
  [ -z "$left" ] || fail "full disk, new folder: left $left"
  [ "$status" -eq 1 ] && grep -q "No space left on device; nothing in small was changed" err.txt || fail "full disk: status $status: $(cat err.txt)"
  [ "$state" = "FOG.TBL vf2.pcx old pictureold table" ] || fail "full disk: the folder holds $state"
else
  echo "import: no tmpfs mount here (not root?): the full disk is left to durable_set_test" >&2
fi

# Signals while the files are written.  vf2bw.pcx is a FIFO whose reader
# holds a small pipe and reads nothing until told, so the import stops in
# the middle of its write for as long as the test likes: no timing.  A quit
# signal twice (as `timeout` sends it) ends it with status 1 and the old
# set; a fatal one ends it as that signal, the old set put back.
cat > hold_fifo.py <<'PY'
import fcntl, os, sys, time
fifo, ready, go = sys.argv[1:4]
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 4096)
fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)
open(ready, "w").close()
parent = os.getppid()
deadline = time.monotonic() + 300  # only a hang guard
while not os.path.exists(go) and time.monotonic() < deadline:
    if os.getppid() != parent:
        sys.exit(1)  # the test ended without it
    time.sleep(0.02)
while os.read(fd, 65536):
    pass
PY
wait_for() {   # WHAT COMMAND...: waits for the condition, with a hang guard
  local what=$1 tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 6000 ] || fail "waited 5 minutes for $what"
    sleep 0.05
  done
}
for case in TERM:1 INT:1 HUP:1 USR1:138; do
  sig=${case%%:*} expected=${case#*:}
  dir=sig-$sig
  lay_old_set "$dir"
  mkfifo "$dir/vf2bw.pcx"
  rm -f ready go
  /usr/bin/python3 hold_fifo.py "$dir/vf2bw.pcx" ready go &
  holder=$!
  wait_for "the FIFO's reader" test -e ready
  "$import" photo.png "$dir" 2>err.txt &
  importer=$!
  wait_for "the first temporary" eval "compgen -G '$dir/vf2.pcx.??????' >/dev/null || ! kill -0 $importer 2>/dev/null"
  kill -0 "$importer" 2>/dev/null || fail "SIG$sig: the import ended before it was sent: $(cat err.txt)"
  kill -"$sig" "$importer"
  # A fatal signal may have ended it already; a quit signal must not have.
  kill -"$sig" "$importer" 2>/dev/null || [ "$expected" -ne 1 ] || fail "SIG$sig: the first one ended the import"
  touch go
  status=0; wait "$importer" || status=$?
  wait "$holder" || fail "SIG$sig: the FIFO's reader failed"
  [ "$status" -eq "$expected" ] || fail "SIG$sig during the write: status $status, not $expected: $(cat err.txt)"
  if [ "$expected" -eq 1 ]; then
    grep -q "^quorvel-import: interrupted before $dir was written; nothing in $dir was changed$" err.txt \
      || fail "SIG$sig: $(cat err.txt)"
  fi
  [ -p "$dir/vf2bw.pcx" ] || fail "SIG$sig: the FIFO was replaced"
  same_as_before "$dir" "SIG$sig during the write" vf2bw.pcx
done

# A quit signal at whatever moment it lands (start-up, decoding, the
# palette, the write): the old set and status 1 (or, before the handlers
# are in, the signal's own ending), or the new set and status 0; never a
# mix, never a leftover.
for delay in 0 0.02 0.05 0.1 0.2 0.4; do
  dir=anytime-$delay
  lay_old_set "$dir"
  "$import" photo.jpeg "$dir" 2>err.txt &
  importer=$!
  # Not before the exec: the shell just forked still runs this script's
  # exit trap on SIGINT, which would remove the whole scratch folder.
  wait_for "the importer's exec" eval '[ "$(readlink /proc/$importer/exe)" = "$(readlink -f "$import")" ] || ! kill -0 $importer 2>/dev/null'
  sleep "$delay"
  kill -INT "$importer" 2>/dev/null || true
  kill -INT "$importer" 2>/dev/null || true
  status=0; wait "$importer" || status=$?
  case $status in
    0) for f in vf2.pcx vf2bw.pcx FOG.TBL; do cmp -s "$dir/$f" "out-jpeg/$f" || fail "SIGINT after ${delay}s, status 0: $f is not the new one"; done
       [ "$(ls -A "$dir" | wc -l)" -eq 3 ] || fail "SIGINT after ${delay}s: left $(ls -A "$dir")" ;;
    1|130) same_as_before "$dir" "SIGINT after ${delay}s (status $status)" ;;
    *) fail "SIGINT after ${delay}s: status $status: $(cat err.txt)" ;;
  esac
done

# Closed standard descriptors: nothing the import opens takes their place.
"$import" photo.png closed <&- >&- 2>&- || fail "closed standard descriptors: status $?"
for f in vf2.pcx vf2bw.pcx FOG.TBL; do cmp -s "closed/$f" "out-png/$f" || fail "closed standard descriptors: $f differs"; done

# Messages name the program and say what to do.
mkdir twins
printf 'a' > twins/fog.tbl
printf 'b' > twins/FOG.TBL
"$import" photo.png twins 2>err.txt || fail "case twins: $(cat err.txt)"
grep -q "^quorvel-import: twins/FOG.TBL names 2 files that differ only by case" err.txt || fail "case twins: $(cat err.txt)"
cmp -s twins/FOG.TBL out-png/FOG.TBL && [ "$(cat twins/fog.tbl)" = a ] || fail "case twins: the wrong one was replaced"
ln -s nowhere/at-all dangling
status=0; "$import" photo.png dangling 2>err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "^quorvel-import: dangling: is a symbolic link to nowhere/at-all, which does not exist; create that folder first, or name another$" err.txt \
  || fail "a dangling link as FOLDER: status $status: $(cat err.txt)"
[ -e nowhere ] && fail "a dangling link as FOLDER: created its target"
# A denormal relief is the tiny number it is: the heights of relief 0.
"$import" --relief 1e-320 photo.png tiny-relief 2>err.txt || fail "--relief 1e-320: $(cat err.txt)"
"$import" --relief 0 photo.png no-relief 2>err.txt || fail "--relief 0: $(cat err.txt)"
cmp -s tiny-relief/vf2bw.pcx no-relief/vf2bw.pcx || fail "--relief 1e-320 is not the heights of relief 0"
for case in "--relief 5:out of range; give a number from 0 to 4" "--relief 1e400:out of range" \
            "--relief x:not a number; give a number from 0 to 4" "--smooth -1:out of range; give a number from 0 to 50" \
            "--threads 2.5:not a whole number" "--threads 0:out of range; give a whole number from 1 to 1024"; do
  args=${case%%:*} reason=${case#*:}
  status=0; "$import" $args photo.png >/dev/null 2>err.txt || status=$?
  [ "$status" -eq 2 ] && grep -q "^quorvel-import: $args: $reason" err.txt || fail "'$args': status $status: $(cat err.txt)"
done

# The command line.
"$import" --help | grep -q "usage: quorvel-import" || fail "--help"
"$import" --version | grep -q "^quorvel-import " || fail "--version"
for args in "" "--fit round photo.png" "--relief x photo.png" "--threads 0 photo.png" "--bogus photo.png" "a b c"; do
  status=0; "$import" $args >/dev/null 2>err.txt || status=$?
  [ "$status" -eq 2 ] && [ -s err.txt ] || fail "'$args': status $status, message '$(cat err.txt)'"
done
echo "import: ok"
