#!/usr/bin/env bash
# Hostile files given to the real programs, headless, as one table.
#
# Each picture row is tried as the demo's height picture, as its colour
# picture, and as the generator's picture; each table row as the demo's
# fog.tbl and as the generator's existing FOG.TBL; each mouse script row as
# QUORVEL_MOUSE of both.  Expected outcomes:
#   runs     the program works and ends normally (status 0)
#   refuses  status 1 (2 for a mouse script), a message on stderr naming the
#            file, nothing on stdout, no snapshot (the display was never
#            shown), and for the generator FOG.TBL byte-identical and no
#            temporary left beside it
# A picture row's last words, when given, are what the demo's refusal says
# of the file, right after its name.
# The toolkit's side of the same files is tests/unit/hostile_inputs_test.cpp.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir good; "$BIN/demo_fixture" good >/dev/null
printf '320 100 0\n2\n' > mouse.txt
banner='Quorvel - Coded By Telvorin (QEV)'
old_table() { printf 'an old FOG.TBL that must survive\n'; }

# ---- makers: each writes its file (or folder, FIFO, link) at $1 ----
octal() { printf '\\%03o' "$1"; }
le16() { printf "$(octal $(( $1 & 255 )))$(octal $(( ($1 >> 8) & 255 )))"; }
repeat() { head -c "$1" /dev/zero | tr '\0' "$(octal "$2")"; }   # COUNT BYTE
header() {   # BITS PLANES WIDTH HEIGHT: 128 bytes
  printf '\012\005\001'; printf "$(octal "$1")"; repeat 4 0
  le16 $(( $3 - 1 )); le16 $(( $4 - 1 )); repeat 53 0
  printf "$(octal "$2")"; le16 "$3"; repeat 60 0
}
palette() { tail -c 768 good/vf2.pcx; }
trailer() { printf '\014'; palette; }
pairs() { printf "$(octal "$2")$(octal "$3")%.0s" $(seq "$1"); }   # COUNT BYTE VALUE

pic_empty() { : > "$1"; }
pic_shorter_than_header() { header 8 1 320 200 | head -c 100 > "$1"; }
pic_exactly_897() { { header 8 1 320 200; trailer; } > "$1"; }
pic_exactly_898() { { header 8 1 320 200; printf '\001'; trailer; } > "$1"; }
pic_marker_not_12() { { header 8 1 320 200; repeat 64000 0; printf '\000'; palette; } > "$1"; }
pic_no_marker_no_palette() { { header 8 1 320 200; repeat 64000 0; } > "$1"; }
pic_count_byte_last() { { header 8 1 320 200; repeat 63990 0; printf '\312'; trailer; } > "$1"; }
pic_all_0xFF() { repeat 10000 255 > "$1"; }
pic_stream_ends_early() { { header 8 1 320 200; repeat 1000 3; trailer; } > "$1"; }
pic_three_planes() { { header 8 3 320 200; pairs 3048 255 64; } > "$1"; }
pic_header_65535() { { header 8 1 65535 65535; pairs 1100 255 1; trailer; } > "$1"; }
pic_noise_50MB() {   # bits per pixel forced to 1, so no generator could take it
  head -c $(( 50 << 20 )) /dev/urandom > "$1"
  printf '\001' | dd of="$1" bs=1 seek=3 conv=notrunc status=none
}
pic_other_size() { { header 8 1 640 480; pairs 4877 255 1; trailer; } > "$1"; }
pic_three_planes_of_photo() { "$BIN/make_test_photo" pcx24 "$1" 64 40; }
pic_jpeg() { "$BIN/make_test_photo" jpeg "$1" 64 40; }
pic_png() { "$BIN/make_test_photo" png "$1" 64 40; }
pic_folder() { mkdir "$1"; }
pic_fifo() { mkfifo "$1"; }
pic_device() { ln -s /dev/zero "$1"; }
pic_missing() { :; }

# NAME DEMO GENERATOR [WHAT THE DEMO SAYS IT IS]
picture_rows='
empty                 refuses refuses is empty;
shorter_than_header   refuses refuses is not a PCX picture;
exactly_897           refuses runs    is not a 320 x 200, 256-colour PCX picture (it decodes to 0 bytes, not 64000)
exactly_898           refuses runs
marker_not_12         runs    refuses
no_marker_no_palette  refuses refuses is not a 320 x 200, 256-colour PCX picture (it decodes to 63231 bytes, not 64000)
count_byte_last       runs    runs
all_0xFF              refuses refuses is not a PCX picture;
stream_ends_early     refuses runs    is not a 320 x 200, 256-colour PCX picture (it decodes to 1000 bytes, not 64000)
three_planes          refuses refuses is a 320 x 200 PCX picture (24-bit, 3 planes), not a 256-colour one;
three_planes_of_photo refuses refuses is a 64 x 40 PCX picture (24-bit, 3 planes), not a 256-colour one;
other_size            refuses runs    is a 640 x 480 PCX picture; the demo shows 320 x 200, 256-colour PCX pictures (quorvel-import FILE makes its files from a photo or a picture of another size)
header_65535          refuses runs    is a 65535 x 65535 PCX picture;
jpeg                  refuses refuses is a JPEG picture, not a PCX;
png                   refuses refuses is a PNG picture, not a PCX;
noise_50MB            refuses refuses
folder                refuses refuses
fifo                  refuses refuses
device                refuses refuses
missing               refuses refuses
'

tbl_make() {   # PATH SIZE|folder
  if [ "$2" = folder ]; then mkdir "$1"; else head -c "$2" /dev/urandom > "$1"; fi
}
# NAME SIZE DEMO GENERATOR (the generator replaces an existing FOG.TBL whole)
table_rows='
empty          0         refuses runs
one_short      65534     refuses runs
exact          65535     runs    runs
whole_table    65536     runs    runs
one_past_whole 65537     refuses runs
ten_megabytes  10485760  refuses runs
folder         folder    refuses refuses
'

# NAME | SCRIPT (printf format) | LINE the message must name
script_rows='
malformed_line | 0 0 0\n1 2\n                       | 2
huge_number    | 0 0 0\n\n99999999999999999999 0 0\n | 3
binary_file    | \177ELF\002\001\001\000\000\n       | 1
'

outcome_table=""
note() { outcome_table+=$(printf '%-26s %-22s %s' "$1" "$2" "$3")$'\n'; }

# Runs the demo in folder $1; $2 expected (runs|refuses); $3 the file the
# message must name; $4 the status a refusal must have; $5 the words that
# must follow the name, if any.
check_demo() {
  local dir=$1 want=$2 name=$3 refusal=${4:-1} said=${5:-} status
  rm -f "$dir/shot.pcx"
  set +e
  (cd "$dir" && QUORVEL_MOUSE=${MOUSE:-$WORK/mouse.txt} QUORVEL_SNAPSHOT=shot.pcx \
     timeout 60 "$BIN/quorvel" >out.txt 2>err.txt)
  status=$?
  set -e
  if [ "$want" = runs ]; then
    [ "$status" -eq 0 ] || fail "$row: demo ended with status $status: $(cat "$dir/err.txt")"
    [ "$(cat "$dir/out.txt")" = "$banner" ] || fail "$row: demo printed $(cat "$dir/out.txt")"
    [ -s "$dir/shot.pcx" ] || fail "$row: demo wrote no snapshot"
  else
    [ "$status" -eq "$refusal" ] || fail "$row: demo status $status, not $refusal: $(cat "$dir/err.txt")"
    grep -q -- "$name" "$dir/err.txt" || fail "$row: demo's message does not name $name: $(cat "$dir/err.txt")"
    [ -z "$said" ] || grep -qF -- "$name $said" "$dir/err.txt" || fail "$row: the demo did not say '$name $said': $(cat "$dir/err.txt")"
    [ ! -s "$dir/out.txt" ] || fail "$row: demo printed $(cat "$dir/out.txt")"
    [ ! -e "$dir/shot.pcx" ] || fail "$row: demo touched the display"
  fi
}

# Runs the generator in folder $1 on picture $2; $3 expected; $4 the name
# its message must carry; $5 the status a refusal must have.
check_generator() {
  local dir=$1 picture=$2 want=$3 name=$4 refusal=${5:-1} status before
  before=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
  rm -rf "$WORK/FOG.before"
  if [ -e "$dir/FOG.TBL" ]; then cp -a "$dir/FOG.TBL" "$WORK/FOG.before"; fi
  set +e
  (cd "$dir" && timeout 120 "$BIN/harnex" "$picture" </dev/null >"$WORK/gen.out" 2>"$WORK/gen.err")
  status=$?
  set -e
  local after
  after=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
  [ "$after" = "$before" ] || fail "$row: generator left files behind: $after (before: $before)"
  if [ "$want" = runs ]; then
    [ "$status" -eq 0 ] || fail "$row: generator ended with status $status: $(cat "$WORK/gen.err")"
    [ "$(stat -c %s "$dir/FOG.TBL")" -eq 65535 ] || fail "$row: FOG.TBL is not 65535 bytes"
  else
    [ "$status" -eq "$refusal" ] || fail "$row: generator status $status, not $refusal: $(cat "$WORK/gen.err")"
    grep -q -- "$name" "$WORK/gen.err" || fail "$row: generator's message does not name $name: $(cat "$WORK/gen.err")"
    if [ -d "$WORK/FOG.before" ]; then
      [ -d "$dir/FOG.TBL" ] || fail "$row: the folder FOG.TBL is gone"
    else
      cmp -s "$WORK/FOG.before" "$dir/FOG.TBL" || fail "$row: FOG.TBL changed"
    fi
  fi
}

fresh() {   # a folder holding the good demo inputs (fog.tbl as FOG.TBL)
  rm -rf "$1"; cp -a good "$1"; mv "$1/fog.tbl" "$1/FOG.TBL"
}

# ---- pictures ----
while read -r row demo generator said; do
  [ -n "$row" ] || continue
  for as in vf2bw.pcx vf2.pcx; do
    fresh d; rm -f "d/$as"; "pic_$row" "d/$as"
    check_demo d "$demo" "$as" 1 "$said"
  done
  mkdir -p g; rm -rf g/*; old_table > g/FOG.TBL; "pic_$row" g/input.pcx
  check_generator g input.pcx "$generator" input.pcx
  note "picture $row" "demo: $demo" "generator: $generator"
  rm -rf d g
done <<< "$picture_rows"

# ---- shade table files ----
while read -r row size demo generator; do
  [ -n "$row" ] || continue
  fresh d; rm -f d/FOG.TBL; tbl_make d/fog.tbl "$size"
  check_demo d "$demo" fog.tbl
  mkdir -p g; rm -rf g/*; cp good/vf2.pcx g/input.pcx; tbl_make g/FOG.TBL "$size"
  check_generator g input.pcx "$generator" FOG.TBL
  note "table $row" "demo: $demo" "generator: $generator"
  rm -rf d g
done <<< "$table_rows"

# ---- mouse scripts: status 2, the file and line named, before any display ----
while IFS='|' read -r row text line; do
  row=$(echo $row); text=$(echo $text); line=$(echo $line)
  [ -n "$row" ] || continue
  printf "$text" > "$WORK/script.txt"
  fresh d
  MOUSE=$WORK/script.txt check_demo d refuses "script.txt: line $line" 2
  mkdir -p g; rm -rf g/*; old_table > g/FOG.TBL; cp good/vf2.pcx g/input.pcx
  QUORVEL_MOUSE=$WORK/script.txt check_generator g input.pcx refuses "script.txt: line $line" 2
  note "mouse script $row" "demo: refuses (2)" "generator: refuses (2)"
  rm -rf d g
done <<< "$script_rows"

# ---- no display: a window asked for where none can open ----
row=no_display
fresh d
(unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; QUORVEL_VIDEO=window check_demo d refuses QUORVEL_VIDEO=headless)
mkdir -p g; old_table > g/FOG.TBL; cp good/vf2.pcx g/input.pcx
(unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; QUORVEL_VIDEO=window check_generator g input.pcx refuses QUORVEL_VIDEO=headless)
note "no display" "demo: refuses" "generator: refuses"

printf '%s' "$outcome_table"
echo "hostile inputs: ok"
