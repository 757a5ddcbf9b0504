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

# Runs COMMAND as another user: uid 65534 when the tests run as root (who
# ignores permission bits), else as oneself.
as_other_user() {   # COMMAND...
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}

# Copies the programs named from $BIN into FOLDER (made if need be) for
# runs as another user, who may not enter the build tree (a clone in a
# mode-700 folder): each one, the window module when the build has one
# (programs load it from beside themselves), and the suppressions file
# LSAN_OPTIONS names (then named there instead), all readable and runnable
# by anyone.  Fails when that user still cannot run a copy, naming the
# folder: it must not lie under one closed to others.
copy_programs_for_other_user() {   # FOLDER PROGRAM...
  local dir=$1 name suppressions
  shift
  mkdir -p "$dir"
  for name in "$@"; do cp "$BIN/$name" "$dir/$name"; done
  if [ -e "$BIN/quorvel-window.so" ]; then cp "$BIN/quorvel-window.so" "$dir/"; fi
  if [[ "${LSAN_OPTIONS:-}" =~ (^|:)suppressions=([^:]*) ]]; then
    suppressions=${BASH_REMATCH[2]}
    cp "$suppressions" "$dir/lsan.supp"
    export LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$suppressions/suppressions=$dir/lsan.supp}
  fi
  chmod -R a+rX "$dir"
  for name in "$@"; do
    as_other_user test -x "$dir/$name" ||
      fail "uid $(as_other_user id -u) cannot run $dir/$name: $dir lies in a folder closed to other users (set TMPDIR to one every user may enter, such as /tmp)"
  done
}
