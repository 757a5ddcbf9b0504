#!/usr/bin/env bash
# The programs started with standard input, output or error closed.  What
# they print to a closed stream must go nowhere, never into a file they
# write: harnex's echoed key and its messages must not reach FOG.TBL, the
# demo's banner must not reach its snapshot, the importer's messages must
# not reach the files it writes.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir demo
"$BIN/demo_fixture" demo >/dev/null
cp demo/vf2.pcx picture.pcx
printf 'q' > key.txt
printf '200 100 0\n2\n' > mouse.txt

# The table a run with every stream open writes.
"$BIN/harnex" picture.pcx <key.txt >/dev/null 2>&1 || fail "reference run failed"
mv FOG.TBL good.tbl

no_temporaries() { ! ls -a | grep -q '\.TBL\.'; }

while IFS='|' read -r row redirect; do
  rm -f FOG.TBL
  set +e
  eval "\"\$BIN/harnex\" picture.pcx <key.txt $redirect"
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "$row: status $status"
  cmp -s good.tbl FOG.TBL || fail "$row: FOG.TBL is $(stat -c %s FOG.TBL 2>/dev/null) bytes, not the table"
  no_temporaries || fail "$row: a temporary was left: $(ls -a)"
done <<'CASES'
harnex, output closed|>&- 2>/dev/null
harnex, error closed|>/dev/null 2>&-
harnex, output and error closed|>&- 2>&-
CASES

# Input closed: the key wait reads end of file, which counts as the key.
rm -f FOG.TBL
set +e
"$BIN/harnex" picture.pcx <&- >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 0 ] && cmp -s good.tbl FOG.TBL || fail "harnex, input closed: status $status"

# An error with standard error closed: the message goes nowhere, the old
# table stays, status 1.
printf 'the old table\n' > FOG.TBL
cp FOG.TBL old.tbl
set +e
"$BIN/harnex" missing.pcx <key.txt >/dev/null 2>&-
status=$?
set -e
[ "$status" -eq 1 ] || fail "harnex error, error closed: status $status"
cmp -s old.tbl FOG.TBL && no_temporaries || fail "harnex error, error closed: FOG.TBL changed or a temporary left"

# The demo's banner with output closed must not reach the snapshot.
(cd demo && QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" </dev/null >&- 2>/dev/null) ||
  fail "quorvel, output closed: status $?"
"$BIN/relief_check" demo demo/shot.pcx 100 100 || fail "quorvel, output closed: the snapshot is not the frame"
! grep -q "Quorvel - Coded" demo/shot.pcx || fail "quorvel, output closed: the banner is in the snapshot"

# The importer: with any stream closed it writes what a run with all of
# them open writes, and nothing else lands in the folder.
"$BIN/make_test_photo" png photo.png 160 100 || fail "make_test_photo"
"$BIN/quorvel-import" photo.png import-good </dev/null >/dev/null 2>&1 || fail "import reference run failed"
same_import() {   # FOLDER: the reference set, and only it
  local f
  for f in vf2.pcx vf2bw.pcx FOG.TBL; do cmp -s "import-good/$f" "$1/$f" || return 1; done
  [ "$(ls -A "$1" | wc -l)" -eq 3 ]
}
while IFS='|' read -r row redirect; do
  rm -rf import-out
  set +e
  eval "\"\$BIN/quorvel-import\" photo.png import-out $redirect"
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "$row: status $status"
  same_import import-out || fail "$row: the folder is not the reference set: $(ls -A import-out)"
done <<'CASES'
quorvel-import, input closed|<&- >/dev/null 2>&1
quorvel-import, output closed|</dev/null >&- 2>/dev/null
quorvel-import, error closed|</dev/null >/dev/null 2>&-
quorvel-import, all three closed|<&- >&- 2>&-
CASES

# An import that fails with standard error closed: the message goes
# nowhere, the folder stays as it was, status 1.
printf 'just some text\n' > text.png
cp -r import-good import-kept
set +e
"$BIN/quorvel-import" text.png import-kept </dev/null >/dev/null 2>&-
status=$?
set -e
[ "$status" -eq 1 ] || fail "quorvel-import error, error closed: status $status"
same_import import-kept || fail "quorvel-import error, error closed: the folder changed: $(ls -A import-kept)"
echo "closed descriptors: ok"
