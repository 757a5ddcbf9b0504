#!/usr/bin/env bash
# The demo and the generator in a real SDL window on a virtual X server,
# driven by xdotool: the titles say what to do (and count frames when
# asked), the lit spot follows the pointer, the window shows display
# memory through the DAC at 4:3, a quick right click or Esc ends the run,
# a key reaches the generator, closing the window and SIGTERM end runs the
# normal way, and without a display the message says how to run headless
# or in the page.
source "$(dirname "$0")/common.bash"
for tool in Xvfb xdotool convert compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"; exit 0; }
done

cd "$WORK"
"$BIN/demo_fixture" .
banner=$'Quorvel - Coded By Telvorin (QEV)'
# Generous: the sanitizer build is several times slower.
limit=120

# Without any display the window cannot open: status 1, nothing on
# standard output, and a message giving the two ways that need no display:
# a headless command line for the program, which works as printed, and
# the page.
for program in quorvel harnex; do
  mkdir -p "nodisplay-$program"
  (cd "nodisplay-$program" && "$BIN/demo_fixture" . >/dev/null)
  set +e
  (cd "nodisplay-$program" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER QUORVEL_VIDEO=window \
     timeout $limit "$BIN/$program" vf2.pcx </dev/null >../out.txt 2>../err.txt)
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$program, no display: status $status, stderr: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$program, no display: printed $(cat out.txt)"
  # Said before SDL starts, so none of its probes complains first.
  [ "$(sed -n 1p err.txt)" = "$program: cannot open a window: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)" ] &&
    [ "$(sed -n 2p err.txt)" = "To run without a display, use the headless backend, for example:" ] &&
    [ "$(sed -n 4p err.txt)" = 'or run "make web-serve" in the source folder and open the address it prints:' ] &&
    [ "$(sed -n 5p err.txt)" = "the same programs, in a browser." ] ||
    fail "$program, no display: message was: $(cat err.txt)"
  command=$(sed -n 3p err.txt)
  [[ "$command" == "  "*QUORVEL_VIDEO=headless*" $program"* ]] || fail "$program, no display: no headless command: $command"
  case $program in
    quorvel)
      [ "$(wc -l <err.txt)" -eq 5 ] || fail "no display: more than our message: $(cat err.txt)"
      made=lit.pcx ;;
    harnex)
      [ "$(sed -n '6,$p' err.txt)" = "harnex: no window could open; fog.tbl not written" ] ||
        fail "harnex, no display: more than our message: $(cat err.txt)"
      command=${command//PICTURE.PCX/vf2.pcx}
      rm "nodisplay-$program/fog.tbl"
      made=FOG.TBL ;;
  esac
  # The command line as a person pastes it, the programs on the PATH.
  (cd "nodisplay-$program" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$BIN:$PATH" \
     timeout $limit bash -c "$command" >../out.txt 2>../err.txt) ||
    fail "$program: the headless command failed: $command: $(cat err.txt)"
  [ -s "nodisplay-$program/$made" ] || fail "$program: the headless command made no $made: $command"
done
"$BIN/relief_check" nodisplay-quorvel nodisplay-quorvel/lit.pcx 240 60 ||
  fail "the headless command's snapshot is not lit where its script ends"
"$BIN/shade_table_check" nodisplay-harnex/vf2.pcx nodisplay-harnex/FOG.TBL >/dev/null ||
  fail "the headless command's table is wrong"

# A virtual screen on a free display number, which Xvfb picks and reports.
xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
exec 3>display.txt
# -noreset: the server must not restart whenever its last client leaves,
# or a program started in that moment finds no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >xvfb.log 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=":$(head -n1 display.txt)"
export QUORVEL_VIDEO=window
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# No session bus: libdbus would otherwise start one for the virtual display
# through dbus-launch, whose reply buffer it keeps until the process ends.
export DBUS_SESSION_BUS_ADDRESS=disabled:

# The windows' titles: what to do, and for harnex what it is doing.
demo_title="Quorvel — move the mouse; right-click ends"
harnex_building="Harnex — building the table"
harnex_waiting="Harnex — press a key to write FOG.TBL"

# Starts a program in the background and waits for its window, whose
# title starts with the program's name, capitalised: sets demo_pid, win.
start_in_window() {   # program, its arguments
  local name=$1
  shift
  "$BIN/$name" "$@" >out.txt 2>err.txt &
  demo_pid=$!
  win=""
  for _ in $(seq 300); do
    win=$(xdotool search --name "^${name^} — " 2>/dev/null | head -n1) && [ -n "$win" ] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "$name ended before its window showed: $(cat err.txt)"
    sleep 0.2
  done
  [ -n "$win" ] || fail "no window named $name appeared"
}
start_demo() { start_in_window quorvel; }

# Waits until harnex shows its table, that is until it waits for its key.
wait_table_shown() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  win_x=$X win_y=$Y
  local shown="" t
  for _ in $(seq 600); do
    shot table.png
    t=$(brightness table.png 400 100)
    if awk -v t="$t" 'BEGIN { exit !(t > 0.1) }'; then shown=1; break; fi
    kill -0 "$demo_pid" 2>/dev/null || fail "harnex ended before showing its table: $(cat err.txt)"
    sleep 0.2
  done
  [ -n "$shown" ] || fail "harnex never showed its table"
}

# Waits until the window's title is TITLE, but not for ever.
wait_title() {   # title, what
  local deadline=$((SECONDS + limit)) now=""
  while ((SECONDS < deadline)); do
    now=$(xdotool getwindowname "$win" 2>/dev/null) || true
    [ "$now" = "$1" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "$2: the program ended with its title '$now': $(cat err.txt)"
    sleep 0.1
  done
  fail "$2: the title stayed '$now', not '$1'"
}

# Waits for the demo to end, but not for ever: sets status.
wait_demo() {
  for _ in $(seq $((limit * 10))); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$demo_pid" 2>/dev/null &&
    fail "the program did not end within $limit seconds (line ${BASH_LINENO[0]}); it said: $(cat err.txt)"
  set +e
  wait "$demo_pid"
  status=$?
  set -e
  demo_pid=""
}

shot() { import -window root "$1"; }
# Mean brightness 0..1 of a box of the screenshot centred on a window pixel.
brightness() {   # file, window x, window y
  convert "$1" -crop "60x60+$((win_x + $2 - 30))+$((win_y + $3 - 30))" +repage -colorspace Gray \
    -format '%[fx:mean]' info:
}
brighter() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b + 0.05) }'; }
# Moves the pointer to window point (X, Y) until the screen is brighter at
# (LIT_X, LIT_Y) than at (DARK_X, DARK_Y): on a loaded machine the move may
# take a while to reach the demo.  Fails with WHAT after the test's limit.
move_light_to() {   # X Y LIT_X LIT_Y DARK_X DARK_Y WHAT
  local deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    xdotool mousemove --window "$win" "$1" "$2"
    shot moved.png
    brighter "$(brightness moved.png "$3" "$4")" "$(brightness moved.png "$5" "$6")" && return 0
    sleep 0.2
  done
  fail "$7"
}

# Under the sanitizers: Mesa's GL drivers leak and are unloaded before the
# leak report can name them, and their worker threads synchronise in ways
# ThreadSanitizer cannot see, so those builds draw with SDL's own software
# renderer; the ordinary build runs both.
renderers="default software"
case "${QUORVEL_SANITIZE:-}" in
  [Oo][Nn]|1|[Tt][Rr][Uu][Ee]|[Yy][Ee][Ss])
    renderers="software" ;;
esac

for renderer in $renderers; do
if [ "$renderer" = software ]; then
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
else
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
fi
echo "renderer: $renderer"

# At scale 2 the window is 640 x 480: one window pixel is one driver unit
# across, 2.4 pixels are one unit down.  The title shows the frame rate
# only when asked, as here.
export QUORVEL_SCALE=2 QUORVEL_SNAPSHOT=shot.pcx QUORVEL_SHOW_FPS=1
rm -f shot.pcx
# The window opens centred on the screen, under the pointer.  The demo puts
# the mouse at the centre (driver 320, 100): the pointer goes to window
# pixel (320, 241), and that warp does not read back as a move.
xdotool mousemove 400 300
start_demo
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x$HEIGHT at QUORVEL_SCALE=2"
win_x=$X win_y=$Y
deadline=$((SECONDS + limit))
while ((SECONDS < deadline)); do
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = $((win_x + 320)) ] && [ "$Y" = $((win_y + 241)) ] && break
  sleep 0.1
done
[ "$X" = $((win_x + 320)) ] && [ "$Y" = $((win_y + 241)) ] \
  || fail "the pointer was not put at the picture's centre: at $X,$Y, window at $win_x,$win_y"
lit=""
for _ in $(seq 100); do
  shot centre.png
  c=$(brightness centre.png 320 240) e=$(brightness centre.png 100 400)
  if brighter "$c" "$e"; then lit=1; break; fi
  sleep 0.2
done
[ -n "$lit" ] || fail "after the warp the light is not at the centre ($c vs $e)"

# The pointer at two places; each time the spot under it is the brighter one.
ok=""
for _ in $(seq 60); do
  xdotool mousemove --window "$win" 160 120
  sleep 0.3
  shot a.png
  xdotool mousemove --window "$win" 480 360
  sleep 0.3
  shot b.png
  a1=$(brightness a.png 160 120) a2=$(brightness a.png 480 360)
  b1=$(brightness b.png 160 120) b2=$(brightness b.png 480 360)
  if brighter "$a1" "$b1" && brighter "$b2" "$a2"; then ok=1; break; fi
done
[ -n "$ok" ] || fail "the lit spot did not follow the pointer (a: $a1 $a2, b: $b1 $b2)"

# The title shows the demo's own frame rate once a second has passed: with
# the pointer still every frame looks the same, so hardly one is shown (a
# count of those would say 0, or 1 for the move just made), yet the demo
# draws many a second, however loaded the machine.
title=""
rate="^$demo_title — ([0-9]+) fps\$"
deadline=$((SECONDS + limit))
while ((SECONDS < deadline)); do
  title=$(xdotool getwindowname "$win")
  [[ "$title" =~ $rate ]] && [ "${BASH_REMATCH[1]}" -ge 3 ] && break
  sleep 0.2
done
[[ "$title" =~ $rate ]] && [ "${BASH_REMATCH[1]}" -ge 3 ] || fail "title was: $title"

# A click is a press and a release in one moment: the right one ends the run.
shot last.png
xdotool click 3
wait_demo
[ "$status" -eq 0 ] || fail "right click: status $status, stderr: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "right click: stdout was: $(cat out.txt)"
[ "$(wc -c <out.txt)" -eq $(( ${#banner} + 1 )) ] || fail "stdout holds more than the banner line"
# The last frame was lit where the pointer was: window (480, 360) is driver
# (480, 150), screen column 240, row 150.
"$BIN/relief_check" . shot.pcx 240 150 || fail "last frame is not lit at the pointer's place"

# The window showed that frame: display memory through the DAC, 320 x 200
# stretched to 640 x 480.  Linear filtering blurs the row edges a little; a
# wrong colour, offset or aspect is far off.
convert last.png -crop "640x480+$win_x+$win_y" +repage window.png
convert shot.pcx -filter box -resize '640x480!' expected.png
rmse=$({ compare -metric RMSE window.png expected.png null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.04) }' || fail "window differs from the display: RMSE $rmse"
convert shot.pcx -filter box -resize '640x400!' -gravity center -background black -extent 640x480 squashed.png
squashed=$({ compare -metric RMSE window.png squashed.png null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v e="$rmse" -v s="$squashed" 'BEGIN { exit !(s > 2 * e) }' \
  || fail "the 4:3 stretch is not told apart from 320 x 200 shown flat ($rmse vs $squashed)"
echo "$renderer renderer: RMSE $rmse (flat $squashed); spot $a1/$b1, $b2/$a2; title \"$title\""
done
unset QUORVEL_SHOW_FPS

# Unasked, the title only says what to do, and keeps saying it once the
# rate would have been counted; Esc then ends the run as closing the window
# does.
start_demo
wait_title "$demo_title" "the demo's title"
eval "$(xdotool getwindowgeometry --shell "$win")"
win_x=$X win_y=$Y
move_light_to 160 120 160 120 480 360 "before Esc the light never went under the pointer"
[ "$(xdotool getwindowname "$win")" = "$demo_title" ] || fail "the title changed to: $(xdotool getwindowname "$win")"
xdotool key Escape
wait_demo
[ "$status" -eq 0 ] || fail "Esc: status $status, stderr: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "Esc: stdout was: $(cat out.txt)"
[ ! -s err.txt ] || fail "Esc: stderr was: $(cat err.txt)"

# Resized out of 4:3, the picture is letterboxed and a pointer in a bar
# clamps to the picture's edge: window (10, 250) of 900 x 500 lies left of
# the 667-pixel-wide picture, at driver (0, 100).
rm -f shot.pcx
start_demo
xdotool windowsize "$win" 900 500
deadline=$((SECONDS + limit))
while ((SECONDS < deadline)); do
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH" = 900 ] && [ "$HEIGHT" = 500 ] && break
  sleep 0.1
done
[ "$WIDTH" = 900 ] && [ "$HEIGHT" = 500 ] || fail "resize: window is ${WIDTH}x$HEIGHT"
# The click only once the light is at that edge, seen on the screen: on a
# loaded machine the move may take a while to reach the demo.
eval "$(xdotool getwindowgeometry --shell "$win")"
win_x=$X win_y=$Y
move_light_to 10 250 150 250 450 250 "resized: the light never went to the picture's left edge"
xdotool click 3
wait_demo
[ "$status" -eq 0 ] || fail "resized: status $status, stderr: $(cat err.txt)"
"$BIN/relief_check" . shot.pcx 0 100 || fail "a pointer in the letterbox bar is not at the picture's edge"

# The generator in a window: it shows its table and takes a key pressed
# in the window (echoed), then writes the table.
# Its title says it builds, then, once it waits, which key to press.  Esc
# is a key like any other to it.
mv fog.tbl fixture.tbl
for key in shift+k Escape; do
  start_in_window harnex vf2.pcx
  title=$(xdotool getwindowname "$win")
  [ "$title" = "$harnex_building" ] || [ "$title" = "$harnex_waiting" ] || fail "harnex's first title was: $title"
  xdotool mousemove --window "$win" 100 100
  wait_title "$harnex_waiting" "harnex waiting for its key"
  xdotool key "$key"
  wait_demo
  [ "$status" -eq 0 ] || fail "harnex, $key: status $status, stderr: $(cat err.txt)"
  case $key in
    shift+k) [ "$(tail -c 1 out.txt)" = K ] || fail "harnex did not echo the key K: $(od -c out.txt | head -n 3)" ;;
    Escape) [ "$(tail -c 1 out.txt)" = $'\e' ] || fail "harnex did not echo Esc: $(od -c out.txt | head -n 3)" ;;
  esac
  "$BIN/shade_table_check" vf2.pcx FOG.TBL >/dev/null || fail "harnex in a window wrote a wrong table ($key)"
  rm FOG.TBL   # no case twin beside fog.tbl for the runs that follow
done
mv fixture.tbl fog.tbl

# Closing the window, as a window manager's close button asks: the demo
# ends as by the right button; the generator takes it as its key.
[ -x "$BIN/x11_close_window" ] || fail "x11_close_window was not built (libx11-dev missing?)"
unset QUORVEL_SNAPSHOT
start_demo
sleep 0.5
"$BIN/x11_close_window" "$win" || fail "could not ask the window to close"
wait_demo
[ "$status" -eq 0 ] || fail "closed window: status $status, stderr: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "closed window: stdout was: $(cat out.txt)"
mv fog.tbl fixture.tbl
rm -f FOG.TBL
start_in_window harnex vf2.pcx
# Close only once the table is on screen, that is while harnex waits.
wait_table_shown
"$BIN/x11_close_window" "$win" || fail "could not ask the harnex window to close"
wait_demo
[ "$status" -eq 0 ] || fail "harnex closed: status $status, stderr: $(cat err.txt)"
[ ! -s out.txt ] || fail "harnex closed: echoed $(od -c out.txt | head -n 2)"
"$BIN/shade_table_check" vf2.pcx FOG.TBL >/dev/null || fail "harnex closed: wrong table"
rm FOG.TBL
mv fixture.tbl fog.tbl

# SIGTERM ends a windowed run the way the right button does.
start_demo
sleep 1
kill -TERM "$demo_pid"
wait_demo
[ "$status" -eq 0 ] || fail "SIGTERM: status $status, stderr: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "SIGTERM: stdout was: $(cat out.txt)"
# Alt+Enter with no window manager to make the window fullscreen: refused,
# so the picture and the pointer stay right.
export QUORVEL_SNAPSHOT=shot.pcx
rm -f shot.pcx
start_demo
eval "$(xdotool getwindowgeometry --shell "$win")"
win_x=$X win_y=$Y
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --window "$win" alt+Return
sleep 0.5
move_light_to 160 120 160 120 480 360 "after Alt+Enter the light never went under the pointer"
xdotool click 3
wait_demo
eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null || echo WIDTH=640 HEIGHT=480)"
"$BIN/relief_check" . shot.pcx 80 50 || fail "after Alt+Enter the light is not under the pointer"
convert moved.png -crop "640x480+$win_x+$win_y" +repage toggled_window.png
convert shot.pcx -filter box -resize '640x480!' expected.png
rmse=$({ compare -metric RMSE toggled_window.png expected.png null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.04) }' || fail "after Alt+Enter the window shows something else: RMSE $rmse"
unset QUORVEL_SNAPSHOT

# A scale larger than the screen opens at the largest that fits, and says so.
QUORVEL_SCALE=40 start_demo
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool click 3
wait_demo
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 960 ] || fail "QUORVEL_SCALE=40: window is ${WIDTH}x$HEIGHT"
grep -q "QUORVEL_SCALE=40 does not fit the desktop; using scale 4" err.txt \
  || fail "QUORVEL_SCALE=40: message was: $(cat err.txt)"

# The X connection lost under a running program (the window killed): the
# demo ends its usual way and says why, status 1; harnex, waiting for its
# key, stops without writing and leaves no temporary behind.
lose_display() {
  xdotool windowkill "$win" || fail "could not kill the window's connection"
}
# Killed once the demo runs (its title counts frames), not while its
# window is still opening.
QUORVEL_SHOW_FPS=1 start_demo
running=""
for _ in $(seq $((limit * 10))); do
  [[ "$(xdotool getwindowname "$win" 2>/dev/null)" == *" fps" ]] && { running=1; break; }
  sleep 0.1
done
[ -n "$running" ] || fail "display lost: the demo's title never counted frames: $(cat err.txt)"
lose_display
wait_demo
[ "$status" -eq 1 ] || fail "display lost: status $status, stderr: $(cat err.txt)"
[ "$(cat out.txt)" = "$banner" ] || fail "display lost: stdout was: $(cat out.txt)"
[ "$(cat err.txt)" = "quorvel: the display was lost; the run ended there" ] \
  || fail "display lost: stderr was: $(cat err.txt)"
cp fog.tbl before.tbl
start_in_window harnex vf2.pcx
wait_table_shown
lose_display
wait_demo
[ "$status" -eq 1 ] || fail "harnex, display lost: status $status, stderr: $(cat err.txt)"
[ "$(cat err.txt)" = "harnex: the display was lost; fog.tbl not written" ] \
  || fail "harnex, display lost: stderr was: $(cat err.txt)"
ls FOG.TBL.* fog.tbl.* >/dev/null 2>&1 && fail "harnex, display lost: a temporary was left: $(ls)"
cmp -s fog.tbl before.tbl || fail "harnex, display lost: the old table changed"

# No thread for the window (a process limit): a message, status 1.  The
# limit counts every process of the user, so it is tried as an unprivileged
# user of its own, which only root can become, on copies of the program
# and its window module that user can reach.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  limited=$WORK/limited
  mkdir "$limited"
  cp vf2.pcx vf2bw.pcx fog.tbl "$limited"/
  chmod 755 "$WORK" "$limited"
  chmod 644 "$limited"/*
  copy_programs_for_other_user "$limited/bin" quorvel
  set +e
  # The leak check at exit needs a thread of its own, which the limit forbids.
  (cd "$limited" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
     as_other_user bash -c 'ulimit -u 1; exec "$0"' "$limited/bin/quorvel") >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "no thread: status $status, stderr: $(cat err.txt)"
  grep -q "cannot start the window's thread" err.txt || fail "no thread: message was: $(cat err.txt)"
else
  echo "SKIP: the thread limit case needs root to run as a user of its own"
fi
echo "window under Xvfb: ok"
