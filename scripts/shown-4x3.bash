# Sourced by the picture scripts.  A mode 0x13 picture (or a piece of one)
# as a VGA monitor showed it, at 4:3: columns repeated K times, rows
# repeated 6K times and then averaged in fives, so every row is 1.2K rows
# tall and only where two rows meet is an output row a blend of both
# (nearest rows alone would make some rows twice as tall as others).
# shown_4x3 3 makes a 320 x 200 picture 960 x 720.  Extra convert options
# go after the scaling; no time stamps in the files, so an unchanged
# picture gives the same bytes.
# usage: shown_4x3 K IN OUT [OPTION...]
shown_4x3() {
  local k=$1 in=$2 out=$3
  shift 3
  convert "$in" -sample "$((100 * k))%x$((600 * k))%" -scale 100%x20% "$@" \
    -strip -define png:exclude-chunk=date,time "$out"
}
