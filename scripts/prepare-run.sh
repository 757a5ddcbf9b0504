#!/usr/bin/env bash
# Fills a folder with what the demo reads: the default pictures, their shade
# table (built headless by harnex, no key needed) and the toolkit's font.
# usage: scripts/prepare-run.sh BIN_FOLDER RUN_FOLDER
set -euo pipefail
bin=$(cd "${1:?usage: prepare-run.sh BIN_FOLDER RUN_FOLDER}" && pwd)
run=${2:?usage: prepare-run.sh BIN_FOLDER RUN_FOLDER}
mkdir -p "$run"
"$bin/make_pictures" "$run"
"$bin/make_font" "$run"
cd "$run"
# harnex runs inside the folder: the caller's QUORVEL_MOUSE, QUORVEL_SNAPSHOT
# and QUORVEL_RECORD (relative names, perhaps) are for the demo, not for it.
if ! env -u QUORVEL_SNAPSHOT -u QUORVEL_MOUSE -u QUORVEL_RECORD QUORVEL_VIDEO=headless \
    "$bin/harnex" vf2.pcx </dev/null >harnex.log 2>&1; then
  echo "prepare-run: harnex could not build FOG.TBL in $run:" >&2
  cat harnex.log >&2
  exit 1
fi
rm -f harnex.log
echo "prepare-run: $run holds vf2.pcx, vf2bw.pcx, FOG.TBL and font.pcx"
