#!/usr/bin/env bash
# Harnex's engine tables from the command line: each format's file and
# line, every palette form giving the same table, -o, --wad, --preview,
# --verify, --report, the messages for bad options and files, and old
# files kept whole when a run fails.  With Debian's freedoom package
# (installed, or fetched into the build folder), Freedoom's own COLORMAP
# checked against its PLAYPAL.
source "$(dirname "$0")/common.bash"
cd "$WORK"
"$BIN/make_test_picture" ramps ramps.pcx
"$BIN/make_test_picture" noblack noblack.pcx

run() {
  set +e
  "$BIN/harnex" "$@" </dev/null >out.txt 2>err.txt
  status=$?
  set -e
}
no_temporaries() { ! ls -a | grep -q '\.[A-Za-z]*\.[A-Za-z0-9]\{6\}$\|\.tmp'; }

# --- Palette forms, made from ramps.pcx's palette.
tail -c 768 ramps.pcx >raw.pal
{ cat raw.pal; head -c $((13 * 768)) /dev/zero; } >PLAYPAL.lmp
od -An -v -tu1 -w3 raw.pal | awk '{ printf "%d %d %d\r\n", $1, $2, $3 }' >body.txt
{ printf 'JASC-PAL\r\n0100\r\n256\r\n'; cat body.txt; } >crlf.pal
{ printf 'GIMP Palette\nName: ramps\nColumns: 16\n# made from ramps.pcx\n'
  tr -d '\r' <body.txt | awk '{ printf "%3d\t%3d\t%3d\tcolour %d\n", $1, $2, $3, NR - 1 }'; } >ramps.gpl
{ cat raw.pal; printf '\001\000\377\377'; } >ramps.act
# A PWAD of one lump, PLAYPAL, by hand: header, lump, directory.
le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24 & 255)))"; }
{ printf PWAD; le32 1; le32 $((12 + 10752)); cat PLAYPAL.lmp; le32 12; le32 10752; printf 'PLAYPAL\0'; } >palette.wad
# The palette at 6 bits, and its 8-bit form as the DAC shows it.
od -An -v -tu1 -w1 raw.pal | LC_ALL=C awk '{ printf "%c", int($1 / 4) }' >six.pal
od -An -v -tu1 -w1 six.pal | LC_ALL=C awk '{ v = $1 * 4 + int($1 / 16); printf "%c", v }' >six-as-8.pal
[ "$(wc -c <six.pal)" -eq 768 ] && [ "$(wc -c <palette.wad)" -eq $((12 + 10752 + 16)) ] || fail "palette files not made"

# --- Each format: its default name and size, its line, nothing else.
while IFS='|' read -r format name size; do
  run --format "$format" ramps.pcx
  [ "$status" -eq 0 ] || fail "$format: status $status: $(cat err.txt)"
  [ "$(wc -c <"$name")" -eq "$size" ] || fail "$format: $name is $(wc -c <"$name") bytes, not $size"
  grep -q "^harnex: wrote $name, the $format table (rules [a-z]*) of ramps.pcx (a 256-colour PCX picture, 256 colours), [0-9,]* bytes$" out.txt ||
    fail "$format: the line was: $(cat out.txt)"
  [ "$(wc -l <out.txt)" -eq 1 ] && [ ! -s err.txt ] || fail "$format: printed more: $(cat out.txt err.txt)"
  run --verify --format "$format" ramps.pcx "$name"
  [ "$status" -eq 0 ] && grep -q "^harnex: $name is exactly the $format table" out.txt ||
    fail "$format: its own table not verified: $status $(cat out.txt err.txt)"
done <<'EOF'
fog|FOG.TBL|65535
doom-colormap|COLORMAP.lmp|8704
quake-colormap|colormap.lmp|16385
build-palette|PALETTE.DAT|74498
EOF
# The demo's table in a batch is the one the demo's own run writes.
mkdir plain && (cd plain && "$BIN/harnex" ../ramps.pcx </dev/null >/dev/null 2>&1) && cmp -s plain/FOG.TBL FOG.TBL ||
  fail "--format fog is not the table of a plain run"
# Build's file read back as a palette gives itself again.
run --format build-palette PALETTE.DAT -o again.dat
[ "$status" -eq 0 ] && grep -q "(Build's PALETTE.DAT, 256 colours)" out.txt && cmp -s again.dat PALETTE.DAT ||
  fail "PALETTE.DAT as a palette: $status $(cat out.txt err.txt)"

# --- Every 8-bit form of one palette gives the same table, with -o.
for palette in raw.pal PLAYPAL.lmp crlf.pal ramps.gpl ramps.act palette.wad; do
  run --format doom-colormap "$palette" -o "$palette.lmp"
  [ "$status" -eq 0 ] || fail "$palette: status $status: $(cat err.txt)"
  cmp -s "$palette.lmp" COLORMAP.lmp || fail "$palette: another table than the PCX's"
done
# vga6 is the forced reading: the same bytes taken as 6-bit.
run --format doom-colormap --palette-format vga6 six.pal -o six.lmp
[ "$status" -eq 0 ] && grep -q "(a raw 6-bit VGA palette, 256 colours)" out.txt || fail "vga6: $(cat out.txt err.txt)"
run --format doom-colormap six-as-8.pal -o six-as-8.lmp
cmp -s six.lmp six-as-8.lmp || fail "vga6: not the table of its 8-bit form"
run --format doom-colormap six.pal -o six-read-8.lmp
cmp -s six.lmp six-read-8.lmp && fail "six.pal without --palette-format was read as 6-bit"

# "-" is standard output; the line then goes to standard error.
set +e
"$BIN/harnex" --format doom-colormap ramps.pcx -o - </dev/null >piped.lmp 2>err.txt
status=$?
set -e
[ "$status" -eq 0 ] && cmp -s piped.lmp COLORMAP.lmp && [ ! -e ./- ] &&
  grep -q "^harnex: wrote standard output, the doom-colormap table" err.txt || fail "-o -: $status $(cat err.txt)"

# --- --wad: a PWAD whose one lump, COLORMAP, is the table; --preview: a PNG.
run --format doom-colormap --wad colormap.wad --preview colormap.png ramps.pcx -o wad-table.lmp
[ "$status" -eq 0 ] || fail "--wad: status $status: $(cat err.txt)"
grep -q "; colormap.wad (a PWAD of COLORMAP, 8,732 bytes); colormap.png (1024 x 136 preview)$" out.txt ||
  fail "--wad: the line was: $(cat out.txt)"
[ "$(head -c 4 colormap.wad)" = PWAD ] && [ "$(tail -c 8 colormap.wad | tr -d '\0')" = COLORMAP ] ||
  fail "--wad: not a PWAD naming COLORMAP"
tail -c +13 colormap.wad | head -c 8704 | cmp -s - COLORMAP.lmp || fail "--wad: its lump is not the table"
[ "$(head -c 8 colormap.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "--preview: not a PNG"
run --verify --format doom-colormap ramps.pcx colormap.wad
[ "$status" -eq 0 ] && grep -q "colormap.wad's COLORMAP lump is exactly" out.txt || fail "--verify of the WAD: $(cat out.txt err.txt)"

# --- --verify of a changed table: status 1, the count, where and what.
cp COLORMAP.lmp changed.lmp
byte=$(od -An -j 300 -N 1 -tu1 changed.lmp | tr -d ' ')
printf "\\$(printf %03o $(((byte + 1) & 255)))" | dd of=changed.lmp bs=1 seek=300 conv=notrunc 2>/dev/null
run --verify --format doom-colormap ramps.pcx changed.lmp
[ "$status" -eq 1 ] || fail "--verify of a changed table: status $status"
grep -q "^harnex: changed.lmp differs from the doom-colormap table (rules id) of ramps.pcx in 1 of 8,704 entries; the first: (row 1, column 44, expected $byte, found $(((byte + 1) & 255)))$" out.txt ||
  fail "--verify of a changed table said: $(cat out.txt err.txt)"
head -c 8000 COLORMAP.lmp >short.lmp
run --verify --format doom-colormap ramps.pcx short.lmp
[ "$status" -eq 1 ] && grep -q "in 704 of 8,704 entries (it is 8,000 bytes, the table 8,704); the first: (row 31, column 64, expected [0-9]*, found nothing (the file ends))" out.txt ||
  fail "--verify of a short table said: $status $(cat out.txt err.txt)"
run --verify --format doom-colormap noblack.pcx COLORMAP.lmp
[ "$status" -eq 1 ] && grep -q "differs" out.txt || fail "--verify took another palette's table"

# --- --report: a header, then one line of four numbers per row, in order.
run --report --format doom-colormap ramps.pcx COLORMAP.lmp
[ "$status" -eq 0 ] || fail "--report: status $status: $(cat err.txt)"
head -n 1 out.txt | grep -q "^harnex: COLORMAP.lmp read as the doom-colormap table (rules id) of ramps.pcx: CIEDE2000 per row$" ||
  fail "--report's first line: $(head -n 1 out.txt)"
tail -n +3 out.txt | awk 'NF != 4 || $1 != NR - 1 || $2 > $3 || $4 < 0 { bad = 1 } END { exit bad || NR < 32 }' ||
  fail "--report's rows: $(cat out.txt)"

# --- Bad options, values and files: one message naming it, status 1,
# nothing written (an existing table untouched).
mkdir bad && cd bad
printf 'the old table\n' >COLORMAP.lmp
cp ../ramps.pcx ../crlf.pal .
printf 'JASC-PAL\r\n0100\r\n16\r\n' >short.pal
tr -d '\r' <../body.txt | head -n 16 | awk '{ print }' >>short.pal
mkdir folder.pal
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  run $args
  [ "$status" -eq 1 ] || fail "$args: status $status"
  [ "$(cat err.txt)" = "$message" ] || fail "$args: the message was: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$args: printed $(cat out.txt)"
  [ "$(cat COLORMAP.lmp)" = "the old table" ] || fail "$args: the old table was changed"
  [ "$(ls | sort | tr '\n' ' ')" = "COLORMAP.lmp crlf.pal err.txt folder.pal out.txt ramps.pcx short.pal " ] ||
    fail "$args: left $(ls)"
done <<'EOF'
--format|harnex: --format: its value is missing
--format doom-colormap|harnex: a build takes one name, PALETTE, not 0
--rules id ramps.pcx|harnex: --format is needed: give one of fog, doom-colormap, quake-colormap, build-palette
--format doom ramps.pcx|harnex: --format: "doom" is not a table format; give one of fog, doom-colormap, quake-colormap, build-palette
--format doom-colormap --format doom-colormap ramps.pcx|harnex: --format: given twice; give it once
--format doom-colormap --rules qlumpy ramps.pcx|harnex: --rules: "qlumpy" is not a rule of doom-colormap; give id, freedoom
--format doom-colormap --levels 16 ramps.pcx|harnex: --levels applies to --format quake-colormap only, not doom-colormap
--format quake-colormap --levels 1 ramps.pcx|harnex: --levels: "1" is not a whole number from 2 to 256
--format quake-colormap --fullbrights -3 ramps.pcx|harnex: --fullbrights: "-3" is not a whole number from 0 to 256
--format doom-colormap --colours 3 ramps.pcx|harnex: --colours: no such option (harnex --help lists them)
--format build-palette --shades=300 ramps.pcx|harnex: --shades: "300" is not a whole number from 1 to 256
--format build-palette --translucency= ramps.pcx|harnex: --translucency: its value is empty
--format build-palette --weights 3,4 ramps.pcx|harnex: --weights: "3,4" is not three whole numbers from 0 to 1000 as R,G,B (such as 30,59,11)
--format quake-colormap --wad x.wad ramps.pcx|harnex: --wad applies to --format doom-colormap only, not quake-colormap
--format doom-colormap --palette-format bmp ramps.pcx|harnex: --palette-format: "bmp" is not a palette form; give one of pcx, raw, vga6, wad, build, jasc, gpl, act, png
--format doom-colormap --show=yes ramps.pcx|harnex: --show takes no value (give it as --show alone)
--format doom-colormap ramps.pcx crlf.pal|harnex: a build takes one name, PALETTE, not 2 ("crlf.pal" is one too many)
--verify --report --format fog ramps.pcx COLORMAP.lmp|harnex: --verify and --report: give one of them
--verify --format doom-colormap -o x ramps.pcx COLORMAP.lmp|harnex: -o writes or shows a table, which --verify does not (leave it out)
--format doom-colormap folder.pal|harnex: folder.pal: a folder, not a file; nothing written
--format doom-colormap /dev/null|harnex: /dev/null: not a regular file; nothing written
--format doom-colormap missing.pal|harnex: missing.pal: No such file or directory; nothing written
--format doom-colormap short.pal|harnex: short.pal: the palette has 16 colours; doom-colormap needs 256; nothing written
--format doom-colormap --palette-format gpl crlf.pal|harnex: crlf.pal: not a GIMP palette (its first line is not "GIMP Palette"); nothing written
--format doom-colormap ramps.pcx -o ramps.pcx|harnex: -o ramps.pcx is PALETTE itself: writing it would destroy the palette; name another file; nothing written
--format doom-colormap ramps.pcx -o ../bad/./ramps.pcx|harnex: -o ../bad/./ramps.pcx is PALETTE itself: writing it would destroy the palette; name another file; nothing written
--format doom-colormap ramps.pcx --wad COLORMAP.lmp|harnex: -o and --wad both name COLORMAP.lmp; give each its own file; nothing written
--format doom-colormap ramps.pcx -o - --wad /dev/stdout|harnex: -o and --wad both name /dev/stdout; give each its own file; nothing written
--verify --format doom-colormap --preview /dev/stdout ramps.pcx COLORMAP.lmp|harnex: --preview /dev/stdout is standard output, where the check is printed; name a file
EOF
# A link to the palette is the palette too.
ln -s ramps.pcx link.pcx
run --format doom-colormap ramps.pcx -o link.pcx
[ "$status" -eq 1 ] && grep -q "^harnex: -o link.pcx is PALETTE itself" err.txt && cmp -s link.pcx ../ramps.pcx ||
  fail "a link to the palette as -o: $status $(cat err.txt)"
rm link.pcx
# An output that cannot be written fails before the work, naming it.
run --format doom-colormap ramps.pcx -o folder.pal/no/such/x.lmp
[ "$status" -eq 1 ] && grep -q "^harnex: .*folder.pal/no/such.*No such file or directory.*; nothing written$" err.txt ||
  fail "unwritable -o: $status $(cat err.txt)"
run --format doom-colormap ramps.pcx --preview folder.pal
[ "$status" -eq 1 ] && grep -q "folder.pal" err.txt && [ "$(cat COLORMAP.lmp)" = "the old table" ] ||
  fail "a folder as --preview: $status $(cat err.txt)"
# Failing at the end (the file size limit lets the table and the PWAD be
# written, not the preview): every old file whole, no temporary.
printf 'the old wad\n' >old.wad
set +e
(trap '' XFSZ; ulimit -f 12; exec "$BIN/harnex" --format doom-colormap --wad old.wad --preview old.png ramps.pcx \
   </dev/null >out.txt 2>err.txt)
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "could not be written: .*File too large; nothing written" err.txt ||
  fail "short write: status $status: $(cat err.txt)"
[ "$(cat COLORMAP.lmp)" = "the old table" ] && [ "$(cat old.wad)" = "the old wad" ] && [ ! -e old.png ] ||
  fail "short write: an old file changed"
no_temporaries || fail "short write left a temporary: $(ls -a)"
cd ..

# A picture whose name starts with "-" reads as an option: the message
# says how to give it, and as ./-name it is the demo's plain run.
cp ramps.pcx ./-dark.pcx
run -dark.pcx
[ "$status" -eq 1 ] && [ "$(cat err.txt)" = "harnex: -dark.pcx: no such option (harnex --help lists them); for the picture -dark.pcx, give ./-dark.pcx" ] ||
  fail "-dark.pcx: $status $(cat err.txt)"
mkdir dash && (cd dash && "$BIN/harnex" ./../-dark.pcx </dev/null >/dev/null 2>&1) && cmp -s dash/FOG.TBL FOG.TBL ||
  fail "./-dark.pcx is not the plain run"

# --- QUORVEL_THREADS is read; display settings are not.
QUORVEL_THREADS=1 run --format quake-colormap ramps.pcx -o one-thread.lmp
cmp -s one-thread.lmp colormap.lmp || fail "one thread gave another table"
QUORVEL_THREADS=none run --format quake-colormap ramps.pcx -o none.lmp
[ "$status" -eq 2 ] && grep -q "QUORVEL_THREADS" err.txt && [ ! -e none.lmp ] || fail "QUORVEL_THREADS=none: $status $(cat err.txt)"
QUORVEL_VIDEO=no-such-display run --format quake-colormap ramps.pcx -o batch.lmp
[ "$status" -eq 0 ] && cmp -s batch.lmp colormap.lmp || fail "a batch run read QUORVEL_VIDEO: $(cat err.txt)"
# --show: on the screen, then a key, then the same table.
printf 'k' >key.txt
set +e
QUORVEL_SNAPSHOT=shown.pcx "$BIN/harnex" --show --format doom-colormap ramps.pcx -o shown.lmp <key.txt >out.txt 2>err.txt
status=$?
set -e
[ "$status" -eq 0 ] && cmp -s shown.lmp COLORMAP.lmp && [ -s shown.pcx ] || fail "--show: $status $(cat err.txt)"

# --- Freedoom's own COLORMAP is its rule's table of its PLAYPAL: the
# system's freedoom package, or the one the fetch_freedoom test put in the
# build folder.
wad=
for root in / "$BIN/../freedoom/"; do
  if [ -e "${root}usr/share/games/doom/freedoom2.wad" ]; then wad=${root}usr/share/games/doom/freedoom2.wad; break; fi
done
if [ -n "$wad" ]; then
  run --verify --format doom-colormap --rules freedoom "$wad" "$wad"
  [ "$status" -eq 0 ] && grep -q "freedoom2.wad's COLORMAP lump is exactly the doom-colormap table (rules freedoom)" out.txt ||
    fail "Freedoom's COLORMAP: $status $(cat out.txt err.txt)"
  run --verify --format doom-colormap --rules id "$wad" "$wad"
  [ "$status" -eq 1 ] || fail "Freedoom's COLORMAP passes as id's rule"
else
  echo "SKIP: the Freedoom check: Debian's freedoom package is neither installed nor in $BIN/../freedoom (the fetch_freedoom test downloads it there when the network allows)"
fi
echo "generator_engines: all checks passed"
