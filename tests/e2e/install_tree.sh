#!/usr/bin/env bash
# The installed programs: staged with DESTDIR under /usr, run headless from
# an empty folder on the installed defaults (the same frame as from a folder
# made by prepare-run.sh, as `make run` does), the rule that the demo's set
# comes whole from one folder (also one a normal user may enter but not
# list), the manual pages, the desktop entry and its absolute Exec, the same
# tree moved to another prefix, removal that keeps changed files and
# folders it did not make, and the Debian package, built apart as
# `make deb` builds it: hardened, lintian-clean, no maintainer scripts, the
# SDL2 runtime as a dependency, exactly the installed files, it runs, and
# neither building it nor removing an install beside it touches the other.
source "$(dirname "$0")/common.bash"
BUILD=$(cd "$BIN/.." && pwd)
# Its own component's manifest, so a person's install_manifest.txt (what
# `make uninstall` reads) is left alone.
manifest="$BUILD/install_manifest_Unspecified.txt"
# Installs from this build, as `make install` does, into DESTDIR $1 (may
# be empty) under prefix $2.
install_from_build() {   # DESTDIR PREFIX
  DESTDIR="$1" cmake --install "$BUILD" --prefix "$2" --component Unspecified >"$WORK/install.log" 2>&1 \
    || fail "install into $1$2: $(cat "$WORK/install.log")"
}
banner=$'Quorvel - Coded By Telvorin (QEV)'

stage="$WORK/stage"
install_from_build "$stage" /usr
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
# A folder a normal user can reach, wherever the clone and $WORK are.
userland=$(mktemp -d /tmp/quorvel-install-user-XXXXXX)
chmod 755 "$userland"
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$WORK" "$userland"' EXIT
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
# the banner, the one line naming the defaults' folder and the frame.
run_installed_demo() {
  local tree=$1 here
  here=$(mktemp -d "$WORK/empty-XXXXXX")
  (cd "$here" && QUORVEL_MOUSE="$WORK/path.txt" QUORVEL_SNAPSHOT="$here/shot.pcx" "$tree/bin/quorvel" \
    >"$here/out.txt" 2>"$here/err.txt") || fail "$tree: demo status $?: $(cat "$here/err.txt")"
  [ "$(cat "$here/out.txt")" = "$banner" ] || fail "$tree: banner was $(cat "$here/out.txt")"
  local data
  data=$(cd "$tree/share/quorvel" && pwd -P)
  printf 'quorvel: none of vf2bw.pcx, vf2.pcx, fog.tbl is in the current folder; using the defaults in %s\n' \
    "$data" > "$here/expected.txt"
  diff "$here/expected.txt" "$here/err.txt" >&2 || fail "$tree: the fallback line differs"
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

# The set comes whole from one place: a folder holding any of the three
# files is the demo's folder, and one missing there is an error naming it,
# before the display opens, as in the build tree; a present but bad file
# stops the demo with its own message, whatever is installed.  A table
# other than the pictures' own is read as it is: pairing them is the
# person's choice.  PATTERN "-" means nothing on standard error.
set_case() {   # what, expected status, expected stderr pattern, setup commands
  local what=$1 status=$2 pattern=$3 here
  here=$(mktemp -d "$WORK/case-XXXXXX")
  (cd "$here" && eval "$4")
  set +e
  (cd "$here" && QUORVEL_MOUSE="$WORK/path.txt" QUORVEL_SNAPSHOT="$here/shot.pcx" "$stage/usr/bin/quorvel" \
    >/dev/null 2>"$here/err.txt")
  local got=$?
  set -e
  [ "$got" -eq "$status" ] || fail "$what: status $got: $(cat "$here/err.txt")"
  ! grep -q "defaults in" "$here/err.txt" || fail "$what: the installed defaults were taken"
  if [ "$pattern" = - ]; then
    [ ! -s "$here/err.txt" ] || fail "$what: stderr was: $(cat "$here/err.txt")"
  else
    grep -q -- "$pattern" "$here/err.txt" || fail "$what: stderr was: $(cat "$here/err.txt")"
    [ "$(wc -l <"$here/err.txt")" -eq 1 ] || fail "$what: $(wc -l <"$here/err.txt") lines: $(cat "$here/err.txt")"
  fi
  if [ "$status" -ne 0 ]; then
    [ ! -e "$here/shot.pcx" ] || fail "$what: the display was touched"
  else
    cp "$here/shot.pcx" "$WORK/shot-of-last-case.pcx"
  fi
  rm -rf "$here"
}
inst="$stage/usr/share/quorvel"
good="cp '$WORK/run/vf2.pcx' '$WORK/run/vf2bw.pcx' '$WORK/run/FOG.TBL' ."
set_case "only the table missing" 1 "cannot open fog.tbl: No such file" "$good; rm FOG.TBL"
set_case "only the colour picture missing" 1 "cannot open vf2.pcx: No such file" "$good; rm vf2.pcx"
set_case "only the table there" 1 "cannot open vf2bw.pcx: No such file" "$good; rm vf2.pcx vf2bw.pcx"
set_case "a short table present" 1 "fog.tbl has 100 bytes" \
  "$good; rm FOG.TBL; head -c 100 '$inst/FOG.TBL' > fog.tbl"
set_case "a damaged colour picture present" 1 "vf2.pcx is not a 320 x 200" \
  "$good; rm vf2.pcx; head -c 300 '$inst/vf2.pcx' > VF2.PCX"
set_case "a folder in place of the height picture" 1 "cannot open vf2bw.pcx" "$good; rm vf2bw.pcx; mkdir vf2bw.pcx"
set_case "another table on purpose" 0 - "$good; head -c 65535 /dev/zero > FOG.TBL"
cp "$WORK/shot-of-last-case.pcx" "$WORK/zero-table.pcx"
! cmp -s "$WORK/zero-table.pcx" "$WORK/run.pcx" || fail "another table made the default frame"

# A folder a normal user may enter but not list (as uid 65534 when root;
# a folder without read permission otherwise): the demo tries the names
# the programs write, says the folder could not be listed, and reads the
# folder's own table, not the installed one.
cp -a "$stage/usr" "$userland/usr"
cp "$WORK/path.txt" "$userland/path.txt"
mkdir "$userland/here" "$userland/out"
cp "$WORK/run/vf2.pcx" "$WORK/run/vf2bw.pcx" "$userland/here/"
head -c 65535 /dev/zero > "$userland/here/FOG.TBL"
chmod -R a+rX "$userland/usr" "$userland/here" "$userland/path.txt"
chmod 777 "$userland/out"
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 711 "$userland/here"
else
  as_user=()
  chmod 311 "$userland/here"
fi
# The sanitizer's suppressions, where that user can read them.
user_env=()
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
  cp "$SOURCE_DIR/tests/lsan.supp" "$userland/lsan.supp"
  chmod a+r "$userland/lsan.supp"
  user_env=(LSAN_OPTIONS="suppressions=$userland/lsan.supp:print_suppressions=0")
fi
run_unlisted() {   # the demo as that user in that folder; status in $status
  rm -f "$userland/out/shot.pcx"
  set +e
  (cd "$userland/here" && "${as_user[@]}" env "${user_env[@]}" QUORVEL_MOUSE="$userland/path.txt" \
    QUORVEL_SNAPSHOT="$userland/out/shot.pcx" "$userland/usr/bin/quorvel" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt")
  status=$?
  set -e
}
! (cd "$userland/here" && "${as_user[@]}" ls . >/dev/null 2>&1) || fail "the user can list $userland/here"
unlisted_line="quorvel: the current folder cannot be listed (Permission denied); its files are looked for by their exact names only"
run_unlisted
[ "$status" -eq 0 ] || fail "unlisted folder: status $status: $(cat "$WORK/err.txt")"
[ "$(cat "$WORK/err.txt")" = "$unlisted_line" ] || fail "unlisted folder: stderr was: $(cat "$WORK/err.txt")"
[ "$(cat "$WORK/out.txt")" = "$banner" ] || fail "unlisted folder: banner was $(cat "$WORK/out.txt")"
cmp -s "$userland/out/shot.pcx" "$WORK/zero-table.pcx" || fail "unlisted folder: not the folder's own table"
rm "$userland/here/FOG.TBL"
run_unlisted
[ "$status" -eq 1 ] || fail "unlisted folder without its table: status $status: $(cat "$WORK/err.txt")"
grep -q "cannot open fog.tbl: No such file" "$WORK/err.txt" || fail "unlisted folder without its table: $(cat "$WORK/err.txt")"
! grep -q "defaults in" "$WORK/err.txt" || fail "unlisted folder without its table: the defaults were taken"
[ ! -e "$userland/out/shot.pcx" ] || fail "unlisted folder without its table: the display was touched"

# The manual pages render without warnings; the demo's and the
# generator's name every setting the host layer reads, the importer's
# every option its usage lists.
settings=$(grep -ho '"QUORVEL_[A-Z_]*"' "$SOURCE_DIR"/platform/*.cpp "$SOURCE_DIR"/platform/*/*.cpp | tr -d '"' | sort -u)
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
desktop-file-validate "$stage/usr/share/applications/quorvel.desktop" || fail "desktop entry is not valid"
# The staged entry names the program where the tree will be, not the stage.
[ "$(grep '^Exec=' "$stage/usr/share/applications/quorvel.desktop")" = "Exec=/usr/bin/quorvel" ] \
  || fail "staged Exec: $(grep '^Exec=' "$stage/usr/share/applications/quorvel.desktop")"

# The whole tree moved to another prefix still finds its data.
mkdir -p "$WORK/moved/opt"
cp -a "$stage/usr" "$WORK/moved/opt/quorvel"
run_installed_demo "$WORK/moved/opt/quorvel"

# The licence list names every library the installed files link (but the
# sanitizer builds' own runtimes, which no release carries).
needed=$(find "$stage" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print |
  xargs -r readelf -d | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v -E '^lib(a|ub|t|l)san\.' | sort -u)
[ -n "$needed" ] || fail "no linked libraries found"
licences=$(cat "$SOURCE_DIR/docs/licence.md")
for lib in $needed; do
  [[ "$licences" == *"\`$lib\`"* ]] || fail "the licence list docs/licence.md does not name $lib"
  grep -q -F "$lib" "$stage/usr/share/doc/quorvel/copyright" || fail "the copyright file does not name $lib"
done

# Removal takes every installed file and every folder the install made.
DESTDIR="$stage" "$SOURCE_DIR/scripts/uninstall.sh" "$manifest" >/dev/null 2>"$WORK/err.txt" \
  || fail "uninstall failed: $(cat "$WORK/err.txt")"
[ ! -s "$WORK/err.txt" ] || fail "uninstall said: $(cat "$WORK/err.txt")"
left=$(find "$stage" -mindepth 1)
[ -z "$left" ] || fail "uninstall left: $left"

# A file changed after the install is kept and named; folders that were
# there before stay; a second install into the same place still lets the
# first's folders go.
changed="$WORK/changed"
mkdir -p "$changed/usr/local/share"
echo mine > "$changed/usr/local/share/notes.txt"
install_from_build "$changed" /usr/local
install_from_build "$changed" /usr/local
printf 'edited' >> "$changed/usr/local/share/quorvel/FOG.TBL"
# A manifest without checksums (an install made before they were recorded)
# removes nothing: it cannot tell changed files apart.
mkdir "$WORK/legacy"
cp "$manifest" "$WORK/legacy/install_manifest.txt"
files_before=$(find "$changed" | wc -l)
set +e
DESTDIR="$changed" "$SOURCE_DIR/scripts/uninstall.sh" "$WORK/legacy/install_manifest.txt" >/dev/null 2>"$WORK/err.txt"
got=$?
set -e
[ "$got" -eq 1 ] || fail "uninstall without checksums: status $got"
grep -q "install_manifest.sha256 is missing.*run make install again" "$WORK/err.txt" \
  || fail "uninstall without checksums said: $(cat "$WORK/err.txt")"
[ "$(find "$changed" | wc -l)" -eq "$files_before" ] || fail "uninstall without checksums removed files"
DESTDIR="$changed" "$SOURCE_DIR/scripts/uninstall.sh" "$manifest" >/dev/null 2>"$WORK/err.txt" \
  || fail "uninstall with a changed file failed: $(cat "$WORK/err.txt")"
grep -q "^uninstall: kept $changed/usr/local/share/quorvel/FOG.TBL: it changed" "$WORK/err.txt" \
  || fail "uninstall did not name the changed file: $(cat "$WORK/err.txt")"
[ "$(tail -c 6 "$changed/usr/local/share/quorvel/FOG.TBL")" = edited ] || fail "the changed file is gone"
left=$(cd "$changed" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./usr ./usr/local ./usr/local/share ./usr/local/share/notes.txt ./usr/local/share/quorvel ./usr/local/share/quorvel/FOG.TBL " ] \
  || fail "after uninstall with a changed file: $left"

# Installed without staging, under a prefix with a space: the menu entry
# starts the demo by its absolute path, PATH or not.
prefix="$WORK/my prefix"
install_from_build "" "$prefix"
entry="$prefix/share/applications/quorvel.desktop"
desktop-file-validate "$entry" || fail "the desktop entry under $prefix is not valid"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "\"$prefix/bin/quorvel\"" ] || fail "Exec is $exec_line"
eval "set -- $exec_line"
empty=$(mktemp -d "$WORK/menu-XXXXXX")
(cd "$empty" && PATH=/nonexistent QUORVEL_MOUSE="$WORK/path.txt" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt") \
  || fail "the desktop entry's command: status $?: $(cat "$WORK/err.txt")"
[ "$(cat "$WORK/out.txt")" = "$banner" ] || fail "the desktop entry's command printed $(cat "$WORK/out.txt")"
"$SOURCE_DIR/scripts/uninstall.sh" "$manifest" >/dev/null || fail "uninstall from $prefix"
[ ! -e "$prefix" ] || fail "uninstall left $(find "$prefix")"

# Hardened as Debian builds packages (dpkg-buildflags): this build's
# installed programs when it was built so (never the sanitizer builds),
# and always the package's.  Debian 12's own C start files carry no
# control-flow-protection note, so no program of the system has one
# (hardening-check /usr/bin/ls says the same): not asked for.
hardened() {   # FILE...
  hardening-check --nocfprotection "$@" >"$WORK/hardening.txt" 2>&1 || fail "not hardened: $(cat "$WORK/hardening.txt")"
}
if grep -q '^QUORVEL_HARDENING:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
  install_from_build "$stage" /usr
  hardened "$stage"/usr/bin/* "$stage"/usr/lib/*/quorvel/quorvel-window.so
  DESTDIR="$stage" "$SOURCE_DIR/scripts/uninstall.sh" "$manifest" >/dev/null || fail "uninstall from $stage"
fi

# The Debian package, built as `make deb` builds it, in a folder of its
# own: the records a person's `make install` left in this build stay as
# they were.  That folder is kept inside this build between runs, so a
# run after the first only builds what changed.
deb_build="$BUILD/package-test-build"
records() { (cd "$BUILD" && for f in install_manifest*; do [ -e "$f" ] && sha256sum "$f"; done; true); }
records > "$WORK/records-before.txt"
deb=$("$SOURCE_DIR/scripts/build-deb.sh" "$deb_build" 8) || fail "the package build failed"
records > "$WORK/records-after.txt"
diff "$WORK/records-before.txt" "$WORK/records-after.txt" >&2 || fail "building the package changed $BUILD's install records"
lintian -I --tag-display-limit 0 "$deb" >"$WORK/lintian.txt" 2>/dev/null || true
! grep -E '^(E|W):' "$WORK/lintian.txt" >&2 || fail "lintian reports errors or warnings"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libsdl2-2.0-0' || fail "no SDL2 runtime dependency: $depends"
! echo "$depends" | grep -q -- '-dev' || fail "depends on a -dev package: $depends"
dpkg-deb -e "$deb" "$WORK/control"
[ "$(ls "$WORK/control" | tr '\n' ' ')" = "control md5sums " ] || fail "control holds $(ls "$WORK/control")"

# Exactly the installed files: the same list, and the same bytes except
# for the programs (stripped, and from another build).
install_from_build "$stage" /usr
dpkg-deb -x "$deb" "$WORK/root"
(cd "$stage" && find . -type f | sort) > "$WORK/installed.txt"
(cd "$WORK/root" && find . -type f | sort) > "$WORK/packaged.txt"
diff "$WORK/installed.txt" "$WORK/packaged.txt" >&2 || fail "the package and the install differ"
while read -r f; do
  case "$(file -b "$stage/$f")" in
    ELF*) ;;
    *) cmp -s "$stage/$f" "$WORK/root/$f" || fail "$f differs in the package" ;;
  esac
done < "$WORK/installed.txt"
hardened "$WORK"/root/usr/bin/* "$WORK"/root/usr/lib/*/quorvel/quorvel-window.so
run_installed_demo "$WORK/root/usr"

# The package's files and a make install under /usr/local in one root, a
# package build after the install, then the uninstall: every package file
# is left as it was, and nothing of the install.
both="$WORK/both"
dpkg-deb -x "$deb" "$both"
install_from_build "$both" /usr/local
"$SOURCE_DIR/scripts/build-deb.sh" "$deb_build" 8 >/dev/null || fail "the second package build failed"
DESTDIR="$both" "$SOURCE_DIR/scripts/uninstall.sh" "$manifest" >/dev/null 2>"$WORK/err.txt" \
  || fail "uninstall beside the package: $(cat "$WORK/err.txt")"
[ ! -s "$WORK/err.txt" ] || fail "uninstall beside the package said: $(cat "$WORK/err.txt")"
[ ! -e "$both/usr/local" ] || fail "uninstall left $(find "$both/usr/local")"
(cd "$both" && find . -type f | sort) > "$WORK/both.txt"
diff "$WORK/packaged.txt" "$WORK/both.txt" >&2 || fail "the package's files changed beside make install"
while read -r f; do
  cmp -s "$WORK/root/$f" "$both/$f" || fail "$f of the package changed"
done < "$WORK/packaged.txt"
echo "install tree, moved tree, removal and package: ok"
