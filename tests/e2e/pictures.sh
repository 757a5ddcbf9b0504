#!/usr/bin/env bash
# The picture tools and the demo's folder as `make run` prepares it.
source "$(dirname "$0")/common.bash"
cd "$WORK"

# The same bytes on every run; the build's own font picture is the same too.
mkdir one two
"$BIN/make_pictures" one && "$BIN/make_pictures" two || fail "make_pictures failed"
"$BIN/make_font" one && "$BIN/make_font" two || fail "make_font failed"
for f in vf2.pcx vf2bw.pcx font.pcx; do
  [ -s "one/$f" ] || fail "$f not written"
  cmp -s "one/$f" "two/$f" || fail "$f differs between two runs"
done
cmp -s one/font.pcx "$BIN/../font.pcx" || fail "the build's font.pcx differs from make_font's"

# Usage and an unwritable folder: a message naming the problem, non-zero status.
for tool in make_pictures make_font; do
  set +e
  "$BIN/$tool" >out.txt 2>err.txt; status=$?
  set -e
  [ "$status" -eq 2 ] && grep -q "usage: $tool FOLDER" err.txt || fail "$tool without a folder: status $status, $(cat err.txt)"
  set +e
  "$BIN/$tool" missing/folder 2>err.txt; status=$?
  set -e
  [ "$status" -eq 1 ] && grep -q "missing/folder/" err.txt || fail "$tool into a missing folder: status $status, $(cat err.txt)"
done

# The demo's folder, then the demo itself on it, unattended.
# With the demo's settings given as relative names, as `QUORVEL_MOUSE=path.txt
# make run` passes them on: they are not harnex's business.
printf '320 100 0\n2\n' > path.txt
QUORVEL_MOUSE=path.txt QUORVEL_SNAPSHOT=never/shot.pcx QUORVEL_RECORD=never/rec \
  "$SOURCE_DIR/scripts/prepare-run.sh" "$BIN" run >/dev/null 2>err.txt || fail "prepare-run failed: $(cat err.txt)"
for f in vf2.pcx vf2bw.pcx font.pcx FOG.TBL; do [ -s "run/$f" ] || fail "run/$f missing"; done
[ "$(wc -c <run/FOG.TBL)" -eq 65535 ] || fail "FOG.TBL has $(wc -c <run/FOG.TBL) bytes"
cd run
printf '320 100 0\n120 60 0\n120 60 2\n' > mouse.txt
QUORVEL_MOUSE=mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" >/dev/null 2>err.txt || fail "quorvel: $(cat err.txt)"
"$BIN/relief_check" . shot.pcx 60 60 || fail "the demo's frame on the default pictures differs from the reference"

# The font example over the colour picture: only glyph pixels differ from it.
"$BIN/font_example" example.pcx 2>err.txt || fail "font_example: $(cat err.txt)"
[ ! -s err.txt ] || fail "font_example complained: $(cat err.txt)"
changed=$(compare -metric AE vf2.pcx example.pcx null: 2>&1 || true)
[ "$changed" -gt 1000 ] && [ "$changed" -lt 8000 ] || fail "font_example changed $changed pixels of the picture"
echo "pictures: ok"
