#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg, apt, id and sudo: each
# tier asks for its own packages and no more, root installs with one
# update, a user without sudo gets the one command to run, and a system
# without apt gets the packages by purpose.  Nothing is installed.
source "$(dirname "$0")/common.bash"
script=$SOURCE_DIR/scripts/install-deps.sh
fake=$WORK/fake-bin
mkdir -p "$fake"
for tool in bash env sed grep head readlink tr cat touch true; do ln -s "$(type -P "$tool")" "$fake/$tool"; done

# The stand-ins read their answers from files in $WORK and note their calls
# in $WORK/calls.txt.
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE: installed when named in installed.txt.
grep -qxF "${!#}" "$FAKE_WORK/installed.txt" && echo "install ok installed" || exit 1
EOF
cat >"$fake/apt-get" <<'EOF'
#!/bin/bash
echo "${FAKE_AS:-}apt-get $*" >>"$FAKE_WORK/calls.txt"
case " $* " in
  *" update "*) touch "$FAKE_WORK/lists" ;;
  *" --assume-no "*) echo "Need to get 1 kB of archives."; echo "Abort."; exit 1 ;;
  *" install "*) [ ! -e "$FAKE_WORK/broken" ] || { echo "E: Unable to locate package $1" >&2; exit 100; } ;;
esac
EOF
cat >"$fake/apt-cache" <<'EOF'
#!/bin/bash
# Knows clang only once apt-get update has fetched the lists.
[ "$*" = "depends clang" ] && [ -e "$FAKE_WORK/lists" ] && printf 'clang\n  Depends: clang-%s\n' "$FAKE_CLANG"
EOF
cat >"$fake/id" <<'EOF'
#!/bin/bash
echo "$FAKE_UID"
EOF
cat >"$fake/sudo" <<'EOF'
#!/bin/bash
[ "$FAKE_SUDO" = works ] || exit 1
[ "$1" = -n ] && shift
FAKE_AS="sudo " exec "$@"
EOF
chmod +x "$fake"/dpkg-query "$fake"/apt-get "$fake"/apt-cache "$fake"/id "$fake"/sudo
bash_path=$(command -v bash)
export FAKE_WORK=$WORK FAKE_CLANG=14

# Runs the script for TIER with the stand-ins; output in $WORK/out.txt and
# $WORK/err.txt, status in $status, apt's calls in $WORK/calls.txt.
deps() {   # UID SUDO TIER [PATH]
  : >"$WORK/calls.txt"
  run_in "$WORK" env -i PATH="${4:-$fake}" FAKE_WORK="$WORK" FAKE_CLANG="$FAKE_CLANG" FAKE_UID="$1" FAKE_SUDO="$2" \
    "$bash_path" "$script" "$3"
}
# The packages of the one command a user without sudo is told to run.
told_packages() {
  sed -n 's/^ *sudo apt-get install --no-install-recommends //p' "$WORK/err.txt"
}
has() { [[ " $1 " == *" $2 "* ]]; }

: >"$WORK/installed.txt"
touch "$WORK/lists"
declare -A tier
for name in run build deb web test; do
  deps 1000 refuses "$name"
  [ "$status" -eq 1 ] || fail "tier $name without sudo: status $status, not 1: $(cat "$WORK/err.txt")"
  [ "$(grep -c 'sudo apt-get install' "$WORK/err.txt")" -eq 1 ] || fail "tier $name: not one install command: $(cat "$WORK/err.txt")"
  [ ! -s "$WORK/calls.txt" ] || fail "tier $name without root ran apt: $(cat "$WORK/calls.txt")"
  tier[$name]=$(told_packages)
  [ -n "${tier[$name]}" ] || fail "tier $name names no package: $(cat "$WORK/err.txt")"
done

# Running needs the compiler and the libraries, none of the test tools.
for package in g++ cmake pkg-config libsdl2-dev libpng-dev libjpeg-dev libwebp-dev libgif-dev libstb-dev; do
  has "${tier[run]}" "$package" || fail "make run would not install $package: ${tier[run]}"
done
for package in libgtest-dev libbenchmark-dev clang chromium emscripten nodejs npm xvfb lintian imagemagick; do
  ! has "${tier[run]}" "$package" || fail "make run would install $package: ${tier[run]}"
done
# Each larger tier holds the smaller's packages.
for pair in run:build build:deb run:web build:test deb:test web:test; do
  for package in ${tier[${pair%%:*}]}; do
    has "${tier[${pair#*:}]}" "$package" || fail "tier ${pair#*:} lacks $package of tier ${pair%%:*}"
  done
done
has "${tier[web]}" emscripten || fail "make web would not install emscripten: ${tier[web]}"
for package in libgtest-dev chromium npm clang "libclang-rt-$FAKE_CLANG-dev"; do
  has "${tier[test]}" "$package" || fail "make test would not install $package: ${tier[test]}"
done

# Root: one update, then exactly the missing packages.
tr ' ' '\n' <<<"${tier[run]}" | grep -vx -e cmake -e libstb-dev >"$WORK/installed.txt"
deps 0 refuses run
[ "$status" -eq 0 ] || fail "root install: status $status: $(cat "$WORK/err.txt")"
grep -q "^Installing for make run (.*MB.*): cmake libstb-dev$" "$WORK/out.txt" ||
  fail "root install does not say what it installs and why: $(cat "$WORK/out.txt")"
grep -q "apt: Need to get 1 kB of archives." "$WORK/out.txt" || fail "apt's size is not passed on: $(cat "$WORK/out.txt")"
[ "$(grep -c 'apt-get update' "$WORK/calls.txt")" -eq 1 ] || fail "not one apt-get update: $(cat "$WORK/calls.txt")"
grep -qx "apt-get install -y -qq --no-install-recommends cmake libstb-dev" "$WORK/calls.txt" ||
  fail "root did not install the two missing packages: $(cat "$WORK/calls.txt")"

# A user with sudo installs through it.
deps 1000 works run
[ "$status" -eq 0 ] || fail "install through sudo: status $status: $(cat "$WORK/err.txt")"
grep -v '^sudo ' "$WORK/calls.txt" && fail "apt ran without sudo for a user"
grep -qx "sudo apt-get install -y -qq --no-install-recommends cmake libstb-dev" "$WORK/calls.txt" ||
  fail "sudo did not install the two missing packages: $(cat "$WORK/calls.txt")"

# apt failing is said, with the packages, and is the script's failure.
touch "$WORK/broken"
deps 0 refuses run
[ "$status" -eq 1 ] && grep -q "could not install cmake libstb-dev" "$WORK/err.txt" ||
  fail "a failed apt install: status $status, $(cat "$WORK/err.txt")"
rm "$WORK/broken"

# Nothing missing: apt is left alone, no update either.
tr ' ' '\n' <<<"${tier[run]}" >"$WORK/installed.txt"
deps 0 refuses run
[ "$status" -eq 0 ] && [ ! -s "$WORK/calls.txt" ] && [ ! -s "$WORK/out.txt" ] ||
  fail "with everything installed: status $status, calls $(cat "$WORK/calls.txt"), said $(cat "$WORK/out.txt")"

# Fresh package lists: clang's runtime is named once apt has updated; an
# installed clang++ names its own version.
rm -f "$WORK/lists"
: >"$WORK/installed.txt"
deps 0 refuses fuzz
[ "$status" -eq 0 ] || fail "fuzz tier on fresh lists: status $status: $(cat "$WORK/err.txt")"
grep -q "^apt-get install -y .* clang .*libclang-rt-$FAKE_CLANG-dev" "$WORK/calls.txt" ||
  fail "clang's runtime was not installed after the update: $(cat "$WORK/calls.txt")"
printf '#!/bin/bash\necho "Debian clang version 16.0.6"\n' >"$fake/clang++"
chmod +x "$fake/clang++"
deps 1000 refuses fuzz
has "$(told_packages)" libclang-rt-16-dev && ! has "$(told_packages)" "libclang-rt-$FAKE_CLANG-dev" ||
  fail "the runtime is not that of the installed clang++: $(cat "$WORK/err.txt")"
rm "$fake/clang++"

# No apt: the packages by purpose, and how to go on.
rm "$fake/apt-get" "$fake/dpkg-query"
deps 0 refuses test
[ "$status" -eq 1 ] || fail "without apt: status $status, not 1"
grep -q "apt-based system" "$WORK/err.txt" && grep -q "Debian 12" "$WORK/err.txt" && grep -q "SKIP_DEPS=1" "$WORK/err.txt" ||
  fail "without apt the message does not say what is needed: $(cat "$WORK/err.txt")"
for package in ${tier[test]}; do
  [[ $package == libclang-rt-* ]] && package=libclang-rt-N-dev
  grep -q -- " $package\( \|$\)" "$WORK/err.txt" || fail "without apt $package is not listed: $(cat "$WORK/err.txt")"
done

# An unknown tier is a usage error naming the tiers.
deps 0 refuses nonsense
[ "$status" -eq 2 ] && grep -q "run build deb web" "$WORK/err.txt" || fail "unknown tier: status $status, $(cat "$WORK/err.txt")"
echo "install_deps: ok"
