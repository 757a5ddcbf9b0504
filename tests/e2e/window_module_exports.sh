#!/usr/bin/env bash
# The window module shares nothing with a program but the table it hands
# out: one exported symbol, quorvel_window_module, and none of the code it
# was linked from (the presenting, the geometry, the DAC's colours), so a
# program can never bind to the module's copy of them or the module to the
# program's.
source "$(dirname "$0")/common.bash"
module="$BIN/quorvel-window.so"
[ -e "$module" ] || fail "no window module at $module"
exported=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort)
[ "$exported" = quorvel_window_module ] || fail "the window module exports more than its table: $(echo $exported)"
echo "window module exports: ok"
