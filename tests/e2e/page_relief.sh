#!/usr/bin/env bash
# The page's importer with the settings options, against native
# quorvel-import with the same ones: a photo's three files are the native
# import's byte for byte; --heights-only remakes vf2bw.pcx from the kept
# fitted.rgb as a whole native import with that relief and smoothing makes
# it, and touches nothing else; a kept PCX takes the relief and refuses
# --dither in the native words; a table of bad commands each gives its
# status and message and changes nothing; a fitted.rgb that cannot be
# written leaves the old three.
source "$(dirname "$0")/common.bash"
cd "$WORK"
import="$BIN/quorvel-import" page="$BIN/import_pixels"
"$BIN/make_test_photo" pcx24 photo.pcx 480 300 || fail "make_test_photo pcx24"
"$BIN/make_test_photo" pcx8 own.pcx 320 200 || fail "make_test_photo pcx8"

# A whole import: the page's files are native's for the same options.
n=0
while read -r picture options; do
  n=$((n + 1))
  "$import" $options "$picture" "native$n" 2>err.txt || fail "native $options $picture: $(cat err.txt)"
  mkdir "page$n" && cp "$picture" "page$n/"
  run_in "page$n" "$page" $options "$picture"
  [ "$status" -eq 0 ] || fail "page $options $picture: status $status: $(cat err.txt)"
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do
    cmp -s "page$n/$f" "native$n/$f" || fail "page $options $picture: $f differs from native's"
  done
done <<'CASES'
photo.pcx
photo.pcx --fit pad --dither
photo.pcx --fit stretch --relief 3 --smooth 0
own.pcx --relief 1 --smooth 7
CASES
[ "$(stat -c %s page1/fitted.rgb)" -eq 192000 ] || fail "the page's import kept no 320 x 200 fitted.rgb"
[ -e page4/fitted.rgb ] && fail "a kept PCX wrote fitted.rgb"

# The heights alone, from the default import's fitted picture: native's
# vf2bw.pcx for that relief and smoothing; the rest stays.
cp page1/vf2.pcx page1/FOG.TBL page1/fitted.rgb .
while read -r relief smooth; do
  "$import" --relief "$relief" --smooth "$smooth" photo.pcx "heights-$relief-$smooth" 2>err.txt || fail "native: $(cat err.txt)"
  run_in page1 "$page" --heights-only --relief "$relief" --smooth "$smooth" fitted.rgb
  [ "$status" -eq 0 ] && grep -qx "quorvel-import: fitted.rgb -> vf2bw.pcx" out.txt \
    || fail "--heights-only $relief $smooth: status $status: $(cat out.txt err.txt)"
  cmp -s page1/vf2bw.pcx "heights-$relief-$smooth/vf2bw.pcx" || fail "--heights-only $relief $smooth: not native's vf2bw.pcx"
  for f in vf2.pcx FOG.TBL fitted.rgb; do cmp -s "page1/$f" "$f" || fail "--heights-only $relief $smooth changed $f"; done
done <<'CASES'
0 0
2.5 4
4 50
CASES
cmp -s page1/vf2bw.pcx native1/vf2bw.pcx && fail "the heights never changed"

# Refusals: status, message, and the folder as it was.
head -c 1000 page1/fitted.rgb > page1/short.rgb
before=$(cd page1 && ls | sort | xargs md5sum)
while IFS='|' read -r expected message args; do
  run_in page1 "$page" $args
  [ "$status" -eq "$expected" ] && grep -q -- "$message" err.txt || fail "page $args: status $status: $(cat err.txt)"
  [ "$(cd page1 && ls | sort | xargs md5sum)" = "$before" ] || fail "page $args: changed the folder"
done <<'CASES'
2|--heights-only remakes the heights alone: --fit and --dither do not apply|--heights-only --fit pad fitted.rgb
2|--heights-only remakes the heights alone|--heights-only --dither fitted.rgb
2|^usage: |--heights-only
2|--relief 5: out of range; give a number from 0 to 4|--heights-only --relief 5 fitted.rgb
2|--smooth x: not a number; give a number from 0 to 50|--smooth x photo.pcx
2|--threads: not taken here|--threads 2 photo.pcx
2|--height: not taken here|--height own.pcx photo.pcx
2|--fit tile: not a fit mode|--fit tile photo.pcx
1|short.rgb: 1000 bytes of pixels where 192000 were expected; nothing written|--heights-only short.rgb
1|missing.rgb: No such file|--heights-only missing.rgb
CASES
# A folder named fitted.rgb in the way: the import is refused as a whole,
# the three old files stay, nothing is left beside them, and the message
# names fitted.rgb, the real error and that nothing was changed.
mkdir blocked blocked/fitted.rgb && cp photo.pcx page1/vf2.pcx page1/vf2bw.pcx page1/FOG.TBL blocked/
before=$(cd blocked && ls -A | sort && md5sum vf2.pcx vf2bw.pcx FOG.TBL)
run_in blocked "$page" --fit pad photo.pcx
[ "$status" -eq 1 ] && grep -qxF "quorvel-import: ./fitted.rgb: cannot write ./fitted.rgb: Is a directory; nothing in . was changed" err.txt \
  || fail "page with a folder fitted.rgb: status $status: $(cat err.txt)"
[ "$(cd blocked && ls -A | sort && md5sum vf2.pcx vf2bw.pcx FOG.TBL)" = "$before" ] \
  || fail "page with a folder fitted.rgb: changed the folder: $(ls -A blocked)"
mkdir dither-own && cp own.pcx dither-own/
run_in dither-own "$page" --dither own.pcx
native=$("$import" --dither own.pcx never 2>&1 || true)
[ "$status" -eq 2 ] && [ "$(cat err.txt)" = "$native" ] || fail "page --dither own.pcx: status $status: $(cat err.txt); native: $native"
[ "$(ls dither-own)" = "own.pcx" ] || fail "page --dither own.pcx wrote $(ls dither-own)"
echo "page_relief: ok"
