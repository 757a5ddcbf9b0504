# common.sh - sourced by the end-to-end tests.  BIN and SOURCE_DIR come from CTest.
set -euo pipefail
: "${BIN:?BIN must name the folder of the built programs}"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-e2e-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export QUORVEL_VIDEO=headless
unset QUORVEL_MOUSE QUORVEL_SNAPSHOT QUORVEL_SCALE
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs COMMAND in FOLDER with no input, its output in $WORK/out.txt and
# $WORK/err.txt; the status goes to $status.
run_in() {   # FOLDER COMMAND...
  local dir=$1
  shift
  set +e
  (cd "$dir" && "$@" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt")
  status=$?
  set -e
}
