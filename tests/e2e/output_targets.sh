#!/usr/bin/env bash
# What the programs do to the names they write that are not plain files,
# and to tables they may not write.
#
# FOG.TBL as a symbolic link: the link stays and its target gets the table.
# A table the user could not write (write-protected, another user's in a
# shared folder, another user's in a sticky folder, immutable) stops harnex
# at the start: "Cannot open output file." first, a line naming the table
# and its folder, status 1, the display never touched (no snapshot), the
# table unchanged.  A replaced table keeps its mode and owner.  The
# snapshot written to a pipe through /dev/stdout arrives whole before the
# banner; to a device node it is written in place; to a FIFO nobody reads
# it is a message, not a hang.  Cases for a normal user run through
# setpriv as uid 65534 when the tests run as root, with copies of the
# programs that user can reach.
source "$(dirname "$0")/common.bash"
cd "$WORK"
chmod 755 "$WORK"
copy_programs_for_other_user "$WORK/bin" harnex quorvel
mkdir demo
"$BIN/demo_fixture" demo >/dev/null
printf '200 100 0\n2\n' > mouse.txt
banner='Quorvel - Coded By Telvorin (QEV)'
am_root=false
[ "$(id -u)" -eq 0 ] && am_root=true


# ---- FOG.TBL a symbolic link ----
mkdir -p linked/tables
cp demo/vf2.pcx linked/picture.pcx
printf 'stale\n' > linked/tables/real.tbl
ln -s tables/real.tbl linked/FOG.TBL
run_in linked "$BIN/harnex" picture.pcx
[ "$status" -eq 0 ] || fail "symlink: status $status: $(cat err.txt)"
[ -L linked/FOG.TBL ] && [ "$(readlink linked/FOG.TBL)" = tables/real.tbl ] || fail "symlink: the link was replaced"
[ "$(stat -c %s linked/tables/real.tbl)" -eq 65535 ] || fail "symlink: the target keeps the stale table"
[ "$(ls -A linked/tables)" = real.tbl ] && [ "$(ls -A linked | tr '\n' ' ')" = "FOG.TBL picture.pcx tables " ] ||
  fail "symlink: left behind: $(ls -AR linked)"

# ---- Tables that could not be written: refused at the start ----
check_refused() {   # ROW FOLDER: the early failure, nothing changed
  [ "$status" -eq 1 ] || fail "$1: status $status: $(cat err.txt)"
  [ "$(head -n 1 err.txt)" = "Cannot open output file." ] || fail "$1: first line: $(cat err.txt)"
  sed -n 2p err.txt | grep -q "FOG.TBL in the folder $WORK/$2" || fail "$1: table and folder not named: $(cat err.txt)"
  ! grep -q 'XXXXXX' err.txt || fail "$1: the temporary's template is named: $(cat err.txt)"
  [ ! -e "$2/shot.pcx" ] || fail "$1: the display was touched"
  cmp -s old.tbl "$2/FOG.TBL" || fail "$1: FOG.TBL changed"
  [ "$(ls -A "$2" | tr '\n' ' ')" = "FOG.TBL picture.pcx " ] || fail "$1: left behind: $(ls -A "$2")"
}
printf 'the old table\n' > old.tbl

setup_shared() {   # FOLDER MODE OWNER TABLE_MODE
  rm -rf "$1"
  mkdir "$1"
  chmod "$2" "$1"
  cp demo/vf2.pcx "$1/picture.pcx"
  chmod 644 "$1/picture.pcx"
  cp old.tbl "$1/FOG.TBL"
  $am_root && chown "$3" "$1/FOG.TBL"
  chmod "$4" "$1/FOG.TBL"
}

row="write-protected table"
setup_shared protected 777 65534:65534 444
run_in protected as_other_user env QUORVEL_SNAPSHOT=shot.pcx "$WORK/bin/harnex" picture.pcx
check_refused "$row" protected
grep -q "cannot write FOG.TBL in the folder .*: Permission denied" err.txt || fail "$row: reason: $(cat err.txt)"

if $am_root; then
  row="a writable table in a folder the user may not write"
  setup_shared locked 755 65534:65534 666
  run_in locked as_other_user env QUORVEL_SNAPSHOT=shot.pcx "$WORK/bin/harnex" picture.pcx
  check_refused "$row" locked
  grep -q "cannot create the new FOG.TBL in the folder .*: Permission denied" err.txt || fail "$row: reason: $(cat err.txt)"

  row="another user's table in a shared folder"
  setup_shared shared 777 0:0 644
  run_in shared as_other_user env QUORVEL_SNAPSHOT=shot.pcx "$WORK/bin/harnex" picture.pcx
  check_refused "$row" shared
  grep -q "Permission denied" err.txt || fail "$row: reason: $(cat err.txt)"

  row="another user's table in a sticky folder"
  setup_shared sticky 1777 0:0 666
  run_in sticky as_other_user env QUORVEL_SNAPSHOT=shot.pcx "$WORK/bin/harnex" picture.pcx
  check_refused "$row" sticky
  grep -q "sticky" err.txt || fail "$row: reason: $(cat err.txt)"

  row="immutable table"
  setup_shared immutable 755 0:0 644
  if chattr +i immutable/FOG.TBL 2>/dev/null; then
    run_in immutable env QUORVEL_SNAPSHOT=shot.pcx "$BIN/harnex" picture.pcx
    chattr -i immutable/FOG.TBL
    check_refused "$row" immutable
    grep -q "Operation not permitted" err.txt || fail "$row: reason: $(cat err.txt)"
  else
    echo "skipped: $row (this file system has no immutable flag)"
  fi

  row="another user's private table, replaced by root"
  setup_shared private 755 65534:65534 600
  run_in private "$BIN/harnex" picture.pcx
  [ "$status" -eq 0 ] || fail "$row: status $status: $(cat err.txt)"
  [ "$(stat -c '%a %u %g %s' private/FOG.TBL)" = "600 65534 65534 65535" ] ||
    fail "$row: now $(stat -c '%a %u %g %s' private/FOG.TBL)"
else
  echo "skipped: tables of another user (making them needs root)"
fi

# ---- The snapshot written in place ----
# As a normal user, who may not write /dev: a program that wrongly renamed
# over /dev/stdout would fail here instead of replacing the machine's own.
row="snapshot to a pipe through /dev/stdout"
set +e
(cd demo && as_other_user env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=/dev/stdout "$WORK/bin/quorvel" </dev/null \
  2>"$WORK/err.txt" | cat >"$WORK/piped.bin")
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] && [ ! -s err.txt ] || fail "$row: status $status: $(cat err.txt)"
size=$(stat -c %s piped.bin)
picture_size=$((size - ${#banner} - 1))
[ "$(tail -c $((${#banner} + 1)) piped.bin)" = "$banner" ] || fail "$row: the banner does not follow the picture"
head -c "$picture_size" piped.bin > piped.pcx
"$BIN/relief_check" demo piped.pcx 100 100 || fail "$row: the piped picture is not the last frame"
[ -L /dev/stdout ] || fail "$row: /dev/stdout was replaced"

# The device node is a private one in the test's folder, never /dev's own.
if $am_root && mknod demo/null c 1 3 2>/dev/null; then
  row="snapshot to a device node"
  run_in demo env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=null "$BIN/quorvel"
  [ "$status" -eq 0 ] && [ ! -s err.txt ] || fail "$row: status $status: $(cat err.txt)"
  [ -c demo/null ] || fail "$row: the device node was replaced by $(stat -c %F demo/null)"
  rm demo/null
fi
row="snapshot to /dev/null as a normal user"
run_in demo as_other_user env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=/dev/null "$WORK/bin/quorvel"
[ "$status" -eq 0 ] && [ ! -s err.txt ] || fail "$row: status $status: $(cat err.txt)"
[ -c /dev/null ] || fail "$row: /dev/null is no longer a device"

row="snapshot to a FIFO nobody reads"
mkfifo demo/nobody-reads
run_in demo timeout 60 env QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=nobody-reads "$BIN/quorvel"
[ "$status" -eq 0 ] || fail "$row: status $status (124 is a hang): $(cat err.txt)"
grep -q "snapshot not written: cannot write the FIFO nobody-reads: no process is reading it" err.txt ||
  fail "$row: message: $(cat err.txt)"
[ -p demo/nobody-reads ] || fail "$row: the FIFO was replaced"
echo "output targets: ok"
