#!/usr/bin/env bash
# Headless harnex with a terminal as standard input: one key press is the
# key (no Enter), echoed once, by the program; however the wait ends (the
# key, a quit signal, another fatal signal) the terminal is back in line
# mode with echo, and no temporary is left.  Stopped by Ctrl+Z in the wait,
# it leaves the terminal in line mode while stopped, and takes its key once
# continued.
source "$(dirname "$0")/common.bash"
cd "$WORK"
"$BIN/make_test_picture" ramps picture.pcx >/dev/null
ulimit -c 0   # a fatal signal's core file would sit beside the table

# ROW | ACTION (key KEYS or signal NUMBER) | the line on_terminal must print
while IFS='|' read -r row action expected; do
  rm -f FOG.TBL
  read -r kind what <<<"$action"
  got=$("$BIN/on_terminal" "$kind" "$what" "$BIN/harnex" picture.pcx 2>err.txt)
  [ "$got" = "$expected" ] || fail "$row: got '$got', want '$expected' ($(cat err.txt))"
  ! ls -a | grep -q '\.TBL\.' || fail "$row: a temporary was left: $(ls -a)"
  if [ "$kind" = key ] || [ "$kind" = stop ]; then
    [ "$(stat -c %s FOG.TBL)" -eq 65535 ] || fail "$row: FOG.TBL was not written"
  else
    [ ! -e FOG.TBL ] || fail "$row: FOG.TBL was written"
  fi
done <<'ROWS'
a key, no Enter|key q|status=0 output=q line_mode=1 echo=1
a key with more typed after it|key xyz|status=0 output=x line_mode=1 echo=1
SIGINT|signal 2|status=1 output= line_mode=1 echo=1
SIGTERM|signal 15|status=1 output= line_mode=1 echo=1
SIGHUP|signal 1|status=1 output= line_mode=1 echo=1
SIGUSR1|signal 10|status=signal:10 output= line_mode=1 echo=1
SIGALRM|signal 14|status=signal:14 output= line_mode=1 echo=1
Ctrl+Z, fg, then a key|stop k|status=0 output=k line_mode=1 echo=1 stopped_line_mode=1
ROWS
echo "terminal key: ok"
