#!/usr/bin/env bash
# quorvel-import end to end: each format becomes a folder the demo runs in,
# whose FOG.TBL is byte for byte what harnex writes for its vf2.pcx; files
# already there are replaced (ignoring case, as the demo finds them); and a
# table of bad inputs each gives status 1, a message naming the file and no
# change at all on disk.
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

# Options reach the files: pad leaves black bars, a separate height picture is used.
"$import" --fit pad photo.png padded 2>err.txt || fail "--fit pad: $(cat err.txt)"
cmp -s padded/vf2.pcx out-png/vf2.pcx && fail "--fit pad gave the cropped picture"
"$import" --height photo.gif --relief 0.25 --smooth 0 photo.png heights 2>err.txt || fail "--height: $(cat err.txt)"
cmp -s heights/vf2bw.pcx out-png/vf2bw.pcx && fail "--height made no difference to vf2bw.pcx"
"$import" --dither photo.png dithered 2>err.txt || fail "--dither: $(cat err.txt)"
cmp -s dithered/vf2.pcx out-png/vf2.pcx && fail "--dither made no difference"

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
mkdir keep
printf 'old table' > keep/FOG.TBL
for case in "text.png:not a PNG, JPEG, GIF or WebP" "truncated.jpeg:truncated" "truncated.png:truncated" \
            "a-folder:folder" "zero.png:PNG" "huge.png:30000 x 30000 pixels" "missing.png:No such file"; do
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
status=0; "$import" --height text.png photo.png fresh 2>err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "text.png" err.txt && [ ! -e fresh ] || fail "a bad --height picture: status $status: $(cat err.txt)"
printf 'x' > not-a-folder
status=0; "$import" photo.png not-a-folder 2>err.txt || status=$?
[ "$status" -eq 1 ] && grep -q "not-a-folder.*not a folder" err.txt || fail "folder that is a file: status $status: $(cat err.txt)"

# The command line.
"$import" --help | grep -q "usage: quorvel-import" || fail "--help"
"$import" --version | grep -q "^quorvel-import " || fail "--version"
for args in "" "--fit round photo.png" "--relief x photo.png" "--threads 0 photo.png" "--bogus photo.png" "a b c"; do
  status=0; "$import" $args >/dev/null 2>err.txt || status=$?
  [ "$status" -eq 2 ] && [ -s err.txt ] || fail "'$args': status $status, message '$(cat err.txt)'"
done
echo "import: ok"
