#!/usr/bin/env bash
# Fetches giflib's C source from Debian's own source package, for the page,
# which compiles its GIF encoder with emcc (the native build links Debian's
# libgif-dev).  The system's apt configuration is left alone: a private
# sources list names the mirror apt's own sources already use, and apt's
# lists go into FOLDER.  apt checks the package's files against the signed
# index; the .dsc's SHA-256 sums are checked again here, and dpkg-source
# applies Debian's patches.  Leaves FOLDER/giflib (the patched tree) and
# FOLDER/giflib-version.txt (the Debian version); run again, it does
# nothing once those are there.
# usage: scripts/fetch-giflib-source.sh FOLDER
set -euo pipefail
dest=${1:?usage: fetch-giflib-source.sh FOLDER}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
if [ -f "$dest/giflib-version.txt" ] && [ -f "$dest/giflib/gif_lib.h" ]; then
  exit 0
fi
for tool in apt-get dpkg-source sha256sum; do
  command -v "$tool" >/dev/null || { echo "fetch-giflib-source: $tool is missing (Debian's apt and dpkg-dev)" >&2; exit 1; }
done

# The mirrors apt already uses for Debian's own archive, suite by suite.
targets=$(apt-get indextargets --format '$(ORIGIN) $(REPO_URI) $(CODENAME)' 2>/dev/null | awk '$1 == "Debian"' | sort -u)
mirror=$(awk '$3 == "bookworm" { print $2; exit }' <<<"$targets")
security=$(awk '$3 == "bookworm-security" { print $2; exit }' <<<"$targets")
mirror=${mirror:-http://deb.debian.org/debian/}
security=${security:-http://deb.debian.org/debian-security/}
keys=/usr/share/keyrings/debian-archive-keyring.gpg
[ -r "$keys" ] || { echo "fetch-giflib-source: $keys is missing (package debian-archive-keyring)" >&2; exit 1; }

work=$(mktemp -d "$dest/.fetch-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
{
  echo "deb-src [signed-by=$keys] $mirror bookworm main"
  echo "deb-src [signed-by=$keys] $mirror bookworm-updates main"
  echo "deb-src [signed-by=$keys] $security bookworm-security main"
} >"$work/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o Debug::NoLocking=1 -q)
apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1 \
  || { echo "fetch-giflib-source: apt-get update failed:" >&2; cat "$work/update.log" >&2; exit 1; }
(cd "$work" && apt-get "${apt_options[@]}" source --download-only giflib >"$work/source.log" 2>&1) \
  || { echo "fetch-giflib-source: apt-get source giflib failed:" >&2; cat "$work/source.log" >&2; exit 1; }

dsc=$(ls "$work"/giflib_*.dsc | head -1)
# Every file the .dsc lists, by its SHA-256 sum.
sums=$(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' "$dsc")
[ -n "$sums" ] || { echo "fetch-giflib-source: $dsc lists no SHA-256 sums" >&2; exit 1; }
(cd "$work" && printf '%s\n' "$sums" | sha256sum --check --quiet) \
  || { echo "fetch-giflib-source: a file of $dsc does not match its SHA-256 sum" >&2; exit 1; }
(cd "$work" && dpkg-source -x "$dsc" tree >"$work/extract.log" 2>&1) \
  || { echo "fetch-giflib-source: dpkg-source -x failed:" >&2; cat "$work/extract.log" >&2; exit 1; }
version=$(awk '/^Version:/ { print $2; exit }' "$dsc")
rm -rf "$dest/giflib"
mv "$work/tree" "$dest/giflib"
echo "giflib $version from Debian's source package (${dsc##*/})" >"$dest/giflib-version.txt"
echo "fetch-giflib-source: giflib $version in $dest/giflib"
