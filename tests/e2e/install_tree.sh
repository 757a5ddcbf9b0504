#!/usr/bin/env bash
# The installed programs: staged with DESTDIR under /usr, run headless from
# an empty folder on the installed defaults (the same frame as from a folder
# made by prepare-run.sh, as `make run` does), the fallback rule, the manual
# pages, the desktop entry, the same tree moved to another prefix, removal,
# and the Debian package: lintian-clean, no maintainer scripts, the SDL2
# runtime as a dependency, exactly the installed files, and it runs.
source "$(dirname "$0")/common.bash"
BUILD=$(cd "$BIN/.." && pwd)
# Its own component's manifest, so a person's install_manifest.txt (what
# `make uninstall` reads) is left alone.
manifest="$BUILD/install_manifest_Unspecified.txt"
banner=$'Quorvel - Coded By Telvorin (QEV)'

stage="$WORK/stage"
DESTDIR="$stage" cmake --install "$BUILD" --prefix /usr --component Unspecified >"$WORK/install.log" \
  || fail "install: $(cat "$WORK/install.log")"
for program in quorvel harnex quorvel-import; do
  [ -x "$stage/usr/bin/$program" ] || fail "$program not in usr/bin"
done
module=$(cd "$stage" && find usr/lib -name quorvel-window.so)
[ -n "$module" ] || fail "no window module under usr/lib"
[ "$(basename "$(dirname "$module")")" = quorvel ] || fail "module not in a quorvel folder: $module"
for f in vf2.pcx vf2bw.pcx FOG.TBL font.pcx; do
  [ -s "$stage/usr/share/quorvel/$f" ] || fail "usr/share/quorvel/$f missing"
done
for f in share/man/man6/quorvel.6.gz share/man/man1/harnex.1.gz share/man/man1/quorvel-import.1.gz \
         share/applications/quorvel.desktop \
         share/doc/quorvel/copyright share/doc/quorvel/changelog.gz; do
  [ -s "$stage/usr/$f" ] || fail "usr/$f missing"
done
for size in 16 32 48 64 128 256; do
  icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png"
  [ "$(identify -format '%wx%h %m' "$icon")" = "${size}x${size} PNG" ] || fail "icon $icon is not a ${size}px PNG"
done
# The default data is what prepare-run.sh (`make run`) makes.
"$SOURCE_DIR/scripts/prepare-run.sh" "$BIN" "$WORK/run" >/dev/null
for f in vf2.pcx vf2bw.pcx FOG.TBL font.pcx; do
  cmp -s "$WORK/run/$f" "$stage/usr/share/quorvel/$f" || fail "installed $f differs from make run's"
done

printf '320 100 0\n150 55 0\n470 150 0\n470 150 2\n' > "$WORK/path.txt"
(cd "$WORK/run" && QUORVEL_MOUSE="$WORK/path.txt" QUORVEL_SNAPSHOT="$WORK/run.pcx" "$BIN/quorvel" >/dev/null) \
  || fail "the build's demo in the prepared folder"

# A virtual screen for the window runs, when Xvfb is there: they show that
# the installed programs find their window module from their own folder.
display=""
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$WORK"' EXIT
if command -v Xvfb >/dev/null; then
  exec 3>"$WORK/display.txt"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$WORK/display.txt" ] && break; sleep 0.1; done
  [ -s "$WORK/display.txt" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  display=":$(head -n1 "$WORK/display.txt")"
fi

# Runs the installed demo of tree $1 from a fresh empty folder and checks
# the banner, the one fallback line per file and the frame.
run_installed_demo() {
  local tree=$1 here
  here=$(mktemp -d "$WORK/empty-XXXXXX")
  (cd "$here" && QUORVEL_MOUSE="$WORK/path.txt" QUORVEL_SNAPSHOT="$here/shot.pcx" "$tree/bin/quorvel" \
    >"$here/out.txt" 2>"$here/err.txt") || fail "$tree: demo status $?: $(cat "$here/err.txt")"
  [ "$(cat "$here/out.txt")" = "$banner" ] || fail "$tree: banner was $(cat "$here/out.txt")"
  local data
  data=$(cd "$tree/share/quorvel" && pwd -P)
  printf 'quorvel: %s is not in the current folder; using %s\n' \
    vf2bw.pcx "$data/vf2bw.pcx" vf2.pcx "$data/vf2.pcx" fog.tbl "$data/FOG.TBL" > "$here/expected.txt"
  diff "$here/expected.txt" "$here/err.txt" >&2 || fail "$tree: fallback lines differ"
  cmp -s "$here/shot.pcx" "$WORK/run.pcx" || fail "$tree: the frame differs from make run's"
  if [ -n "$display" ]; then
    rm -f "$here/shot.pcx"
    # SDL's own software renderer: Mesa's GL drivers leak and run threads
    # the sanitizer builds would report as ours.
    (cd "$here" && DISPLAY="$display" QUORVEL_VIDEO=window DBUS_SESSION_BUS_ADDRESS=disabled: \
      SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
      QUORVEL_MOUSE="$WORK/path.txt" QUORVEL_SNAPSHOT="$here/shot.pcx" \
      timeout 120 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$tree/bin/quorvel" >"$here/out.txt" 2>"$here/err.txt") \
      || fail "$tree: demo in a window, status $?: $(cat "$here/err.txt")"
    [ "$(cat "$here/out.txt")" = "$banner" ] || fail "$tree: window banner was $(cat "$here/out.txt")"
    cmp -s "$here/shot.pcx" "$WORK/run.pcx" || fail "$tree: the window's frame differs from make run's"
  fi
  # Harnex writes where it is run.
  (cd "$here" && "$tree/bin/harnex" "$tree/share/quorvel/vf2.pcx" </dev/null >/dev/null 2>"$here/err.txt") \
    || fail "$tree: harnex status $?: $(cat "$here/err.txt")"
  cmp -s "$here/FOG.TBL" "$tree/share/quorvel/FOG.TBL" || fail "$tree: harnex's table differs from the installed one"
  # The importer makes a folder the installed demo runs in without falling back.
  "$BIN/make_test_photo" png "$here/photo.png" 400 300 || fail "make_test_photo"
  (cd "$here" && "$tree/bin/quorvel-import" photo.png mine >/dev/null 2>"$here/err.txt") \
    || fail "$tree: quorvel-import status $?: $(cat "$here/err.txt")"
  (cd "$here/mine" && QUORVEL_MOUSE="$WORK/path.txt" "$tree/bin/quorvel" >/dev/null 2>"$here/err.txt") \
    || fail "$tree: demo in the imported folder, status $?: $(cat "$here/err.txt")"
  [ ! -s "$here/err.txt" ] || fail "$tree: the imported folder's demo said: $(cat "$here/err.txt")"
  rm -rf "$here"
}
run_installed_demo "$stage/usr"

# Only a missing file falls back; a present but bad one stops the demo
# with its own message, whatever is installed.
fallback_case() {   # what, expected status, expected stderr pattern, setup commands
  local what=$1 status=$2 pattern=$3 here
  here=$(mktemp -d "$WORK/case-XXXXXX")
  (cd "$here" && eval "$4")
  set +e
  (cd "$here" && QUORVEL_MOUSE="$WORK/path.txt" QUORVEL_SNAPSHOT="$here/shot.pcx" "$stage/usr/bin/quorvel" \
    >/dev/null 2>"$here/err.txt")
  local got=$?
  set -e
  [ "$got" -eq "$status" ] || fail "$what: status $got: $(cat "$here/err.txt")"
  grep -q -- "$pattern" "$here/err.txt" || fail "$what: stderr was: $(cat "$here/err.txt")"
  if [ "$status" -ne 0 ]; then
    ! grep -q "not in the current folder" "$here/err.txt" || fail "$what: a present file was replaced"
    [ ! -e "$here/shot.pcx" ] || fail "$what: the display was touched"
  fi
  [ "$(wc -l <"$here/err.txt")" -eq 1 ] || fail "$what: $(wc -l <"$here/err.txt") lines: $(cat "$here/err.txt")"
  rm -rf "$here"
}
inst="$stage/usr/share/quorvel"
good="cp '$WORK/run/vf2.pcx' '$WORK/run/vf2bw.pcx' '$WORK/run/FOG.TBL' ."
fallback_case "only the table missing" 0 "fog.tbl is not in the current folder; using .*/FOG.TBL" \
  "$good; rm FOG.TBL"
fallback_case "a short table present" 1 "fog.tbl has 100 bytes" \
  "$good; rm FOG.TBL; head -c 100 '$inst/FOG.TBL' > fog.tbl"
fallback_case "a damaged colour picture present" 1 "vf2.pcx is not a 320 x 200" \
  "$good; rm vf2.pcx; head -c 300 '$inst/vf2.pcx' > VF2.PCX"
fallback_case "a folder in place of the height picture" 1 "cannot open vf2bw.pcx" "$good; rm vf2bw.pcx; mkdir vf2bw.pcx"

# The manual pages render without warnings; the demo's and the
# generator's name every setting the host layer reads, the importer's
# every option its usage lists.
settings=$(grep -ho '"QUORVEL_[A-Z_]*"' "$SOURCE_DIR"/platform/*.cpp | tr -d '"' | sort -u)
[ -n "$settings" ] || fail "no settings found in the sources"
options=$("$stage/usr/bin/quorvel-import" --help | grep -o -- '--[a-z]*' | sort -u)
[ -n "$options" ] || fail "no options in quorvel-import's usage"
for page in share/man/man6/quorvel.6.gz share/man/man1/harnex.1.gz share/man/man1/quorvel-import.1.gz; do
  MANWIDTH=80 man --warnings -l "$stage/usr/$page" >"$WORK/page.txt" 2>"$WORK/page.err" || fail "man -l $page failed"
  [ ! -s "$WORK/page.err" ] || fail "$page: $(cat "$WORK/page.err")"
  for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" "$WORK/page.txt" || fail "$page has no $section section"
  done
  case "$page" in
    *quorvel-import*) names=$options ;;
    *) names=$settings ;;
  esac
  for s in $names; do grep -q -- "$s" "$WORK/page.txt" || fail "$page does not describe $s"; done
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$stage/usr/share/applications/quorvel.desktop" || fail "desktop entry is not valid"
fi

# The whole tree moved to another prefix still finds its data.
mkdir -p "$WORK/moved/opt"
cp -a "$stage/usr" "$WORK/moved/opt/quorvel"
run_installed_demo "$WORK/moved/opt/quorvel"

# The licence list names every library the installed files link (but the
# sanitizer builds' own runtimes, which no release carries).
needed=$(find "$stage" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print |
  xargs -r readelf -d | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v -E '^lib(a|ub|t|l)san\.' | sort -u)
[ -n "$needed" ] || fail "no linked libraries found"
licences=$(sed -n '/^## Licence/,/^## /p' "$SOURCE_DIR/README.md")
for lib in $needed; do
  [[ "$licences" == *"\`$lib\`"* ]] || fail "README's licence list does not name $lib"
  grep -q -F "$lib" "$stage/usr/share/doc/quorvel/copyright" || fail "the copyright file does not name $lib"
done

# Removal takes every installed file and the project's own folders.
DESTDIR="$stage" "$SOURCE_DIR/scripts/uninstall.sh" "$manifest" >/dev/null || fail "uninstall failed"
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
left=$(find "$stage" -type d -name quorvel)
[ -z "$left" ] || fail "uninstall left folders: $left"

# The Debian package, as `make deb` makes it.
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 \
  || fail "cpack: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/*.deb)
lintian --tag-display-limit 0 "$deb" >"$WORK/lintian.txt" 2>/dev/null || true
! grep '^E:' "$WORK/lintian.txt" >&2 || fail "lintian reports errors"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libsdl2-2.0-0' || fail "no SDL2 runtime dependency: $depends"
! echo "$depends" | grep -q -- '-dev' || fail "depends on a -dev package: $depends"
dpkg-deb -e "$deb" "$WORK/control"
[ "$(ls "$WORK/control" | tr '\n' ' ')" = "control md5sums " ] || fail "control holds $(ls "$WORK/control")"

# Exactly the installed files: the same list, and the same bytes except
# for the stripped programs.
DESTDIR="$stage" cmake --install "$BUILD" --prefix /usr --component Unspecified >/dev/null
dpkg -x "$deb" "$WORK/root"
(cd "$stage" && find . -type f | sort) > "$WORK/installed.txt"
(cd "$WORK/root" && find . -type f | sort) > "$WORK/packaged.txt"
diff "$WORK/installed.txt" "$WORK/packaged.txt" >&2 || fail "the package and the install differ"
while read -r f; do
  case "$(file -b "$stage/$f")" in
    ELF*) ;;
    *) cmp -s "$stage/$f" "$WORK/root/$f" || fail "$f differs in the package" ;;
  esac
done < "$WORK/installed.txt"
run_installed_demo "$WORK/root/usr"
echo "install tree, moved tree and package: ok"
