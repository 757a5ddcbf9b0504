#!/usr/bin/env bash
# Standard output that cannot be written (/dev/full: every write fails with
# ENOSPC) must not end a run as if all went well.  Each program flushes and
# checks it at its end: "NAME: write error on standard output: REASON" on
# standard error, status 1 for a run that had otherwise succeeded, its own
# status for one that had failed already.  What the run writes to files is
# still written, and only that: the demo's snapshot, harnex's FOG.TBL, and
# nothing at all for --help and --version (quorvel's, harnex's and
# quorvel-import's), which need no display and leave the folder as it was.  A closed
# standard output is reopened on /dev/null at start, so nothing printed to
# it is lost and the run ends well.
source "$(dirname "$0")/common.bash"
cd "$WORK"
mkdir demo gen imp
"$BIN/demo_fixture" demo >/dev/null
cp demo/vf2.pcx gen/vf2.pcx
printf '200 100 0\n2\n' > mouse.txt
usage=$'\nHarnex Coded by            Telvorin aka QEV\n----------------------------------------------------------------\n\nUsage: HARNEX file.PCX\n'

# The table a run whose output is kept writes.
(cd gen && "$BIN/harnex" vf2.pcx </dev/null >../reference.out 2>&1) || fail "reference run: $(cat reference.out)"
mv gen/FOG.TBL good.tbl
[ "$(stat -c %s good.tbl)" -eq 65535 ] || fail "reference run: the table is not 65535 bytes"

# An import set from before, which --help and --version must not touch.
for f in vf2.pcx vf2bw.pcx FOG.TBL; do printf 'old %s\n' "$f" > "imp/$f"; done
old_set_kept() { local f; for f in vf2.pcx vf2bw.pcx FOG.TBL; do [ "$(cat "imp/$f")" = "old $f" ] || return 1; done; }

listing() { (cd "$1" && ls -A | sort | tr '\n' ' '); }
# --help and --version need no display at all: no backend named, none to open.
no_display() { env -u QUORVEL_VIDEO -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"; }
lost() { echo "$1: write error on standard output: No space left on device"; }

# Row % folder % command (run there, standard error to err.txt) % status %
# standard error, exactly % the folder's listing after % a further check.
#
# `harnex vf2.pcx </dev/null`: end of input counts as the key, and with no
# key there is nothing to echo, so nothing at all goes to standard output:
# the full device is never written, the run ends well and says nothing.
while IFS='%' read -r row folder command want_status want_err want_listing check; do
  [ -n "$row" ] || continue
  [ "$folder" = imp ] || rm -f "$folder/FOG.TBL" "$folder/shot.pcx"   # what the run writes, afresh
  set +e
  (cd "$folder" && eval "$command") 2>err.txt
  status=$?
  set -e
  [ "$status" -eq "$want_status" ] || fail "$row: status $status, not $want_status: $(cat err.txt)"
  [ "$(cat err.txt)" = "$(eval "echo \"$want_err\"")" ] || fail "$row: standard error was: $(cat err.txt)"
  [ "$(listing "$folder")" = "$want_listing" ] || fail "$row: the folder holds $(listing "$folder")"
  eval "$check" || fail "$row: $check"
done <<'CASES'
quorvel to a full device%demo%QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" </dev/null >/dev/full%1%$(lost quorvel)%fog.tbl shot.pcx vf2.pcx vf2bw.pcx %"$BIN/relief_check" demo demo/shot.pcx 100 100 >/dev/null
quorvel, output closed%demo%QUORVEL_MOUSE=../mouse.txt QUORVEL_SNAPSHOT=shot.pcx "$BIN/quorvel" </dev/null >&-%0%%fog.tbl shot.pcx vf2.pcx vf2bw.pcx %"$BIN/relief_check" demo demo/shot.pcx 100 100 >/dev/null
harnex, the echoed key to a full device%gen%printf x | "$BIN/harnex" vf2.pcx >/dev/full%1%$(lost harnex)%FOG.TBL vf2.pcx %cmp -s good.tbl gen/FOG.TBL
harnex, end of input as the key, to a full device%gen%"$BIN/harnex" vf2.pcx </dev/null >/dev/full%0%%FOG.TBL vf2.pcx %cmp -s good.tbl gen/FOG.TBL
harnex, its usage to a full device%gen%"$BIN/harnex" </dev/null >/dev/full%1%$(lost harnex)%vf2.pcx %true
harnex, its usage, output kept%gen%"$BIN/harnex" </dev/null >../usage.out%1%%vf2.pcx %[ "$(cat usage.out; echo .)" = "$usage." ]
quorvel-import --help to a full device%imp%"$BIN/quorvel-import" --help </dev/null >/dev/full%1%$(lost quorvel-import)%FOG.TBL vf2.pcx vf2bw.pcx %old_set_kept
quorvel-import --version to a full device%imp%"$BIN/quorvel-import" --version </dev/null >/dev/full%1%$(lost quorvel-import)%FOG.TBL vf2.pcx vf2bw.pcx %old_set_kept
quorvel-import --version, output kept%imp%"$BIN/quorvel-import" --version </dev/null >../version.out%0%%FOG.TBL vf2.pcx vf2bw.pcx %old_set_kept && grep -q '^quorvel-import ' version.out
quorvel-import --help, output closed%imp%"$BIN/quorvel-import" --help </dev/null >&-%0%%FOG.TBL vf2.pcx vf2bw.pcx %old_set_kept
quorvel --help to a full device, no display%demo%no_display "$BIN/quorvel" --help </dev/null >/dev/full%1%$(lost quorvel)%fog.tbl vf2.pcx vf2bw.pcx %true
quorvel --help, no display%demo%no_display "$BIN/quorvel" --help </dev/null >../help.out%0%%fog.tbl vf2.pcx vf2bw.pcx %grep -q "^usage: quorvel" help.out && grep -q "quorvel-import PICTURE FOLDER" help.out && grep -q "QUORVEL_MOUSE=FILE" help.out
quorvel --version to a full device, no display%demo%no_display "$BIN/quorvel" --version </dev/null >/dev/full%1%$(lost quorvel)%fog.tbl vf2.pcx vf2bw.pcx %true
quorvel --version, no display%demo%no_display "$BIN/quorvel" --version </dev/null >../version.out%0%%fog.tbl vf2.pcx vf2bw.pcx %[ "$(cat version.out)" = "quorvel $("$BIN/quorvel-import" --version | cut -d' ' -f2)" ]
harnex --help to a full device, no display%gen%no_display "$BIN/harnex" --help </dev/null >/dev/full%1%$(lost harnex)%vf2.pcx %true
harnex --help, no display%gen%no_display "$BIN/harnex" --help </dev/null >../help.out%0%%vf2.pcx %grep -q "^usage: harnex PICTURE.PCX" help.out && grep -q "given as ./--help" help.out
harnex --version to a full device, no display%gen%no_display "$BIN/harnex" --version </dev/null >/dev/full%1%$(lost harnex)%vf2.pcx %true
harnex --version, no display%gen%no_display "$BIN/harnex" --version </dev/null >../version.out%0%%vf2.pcx %[ "$(cat version.out)" = "harnex $("$BIN/quorvel-import" --version | cut -d' ' -f2)" ]
harnex on a picture named --help%gen%cp vf2.pcx ./--help && "$BIN/harnex" ./--help </dev/null >../out.txt; status=$?; rm ./--help; exit $status%0%%FOG.TBL vf2.pcx %cmp -s good.tbl gen/FOG.TBL && [ ! -s out.txt ]
CASES
echo "lost output: ok"
