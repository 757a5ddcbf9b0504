#!/usr/bin/env bash
# Removes what the last `make install` from a build put in place, as the
# install recorded it beside CMake's install_manifest.txt (paths under the
# prefix, without DESTDIR; DESTDIR from the environment is put in front
# again; packaging/install_record.cmake writes the records):
#   install_manifest.sha256   each file with its checksum as installed: a
#                             file whose content differs now was changed by
#                             someone, so it is kept and named;
#   install_manifest.folders  the folders the install created: they go once
#                             empty; folders that were there before stay.
# usage: DESTDIR=... scripts/uninstall.sh BUILD_FOLDER/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: uninstall.sh BUILD_FOLDER/install_manifest.txt}
if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest is missing: nothing was installed from this build (run make install first)" >&2
  exit 1
fi
sums=${manifest%.txt}.sha256
folders=${manifest%.txt}.folders
if [ ! -f "$sums" ]; then
  echo "uninstall: $sums is missing: the install was made before installs recorded checksums," \
       "so changed files cannot be told apart; run make install again (same PREFIX and DESTDIR), then make uninstall" >&2
  exit 1
fi
root=${DESTDIR:-}
removed=0
kept=0
while read -r sum path; do
  [ -n "$path" ] || continue
  target="$root$path"
  if [ ! -e "$target" ] && [ ! -L "$target" ]; then continue; fi
  if [ -f "$target" ] && [ ! -L "$target" ] && [ "$(sha256sum <"$target" | cut -d' ' -f1)" = "$sum" ]; then
    rm -f -- "$target"
    echo "uninstall: removed $target"
    removed=$((removed + 1))
  else
    echo "uninstall: kept $target: it changed after make install put it there" >&2
    kept=$((kept + 1))
  fi
done < "$sums"
# Deepest first, so a folder's own folders go before it.
if [ -f "$folders" ]; then
  tail -n +2 "$folders" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2- |
    while IFS= read -r folder; do
      [ -n "$folder" ] && rmdir -- "$root$folder" 2>/dev/null || true
    done
fi
echo "uninstall: $removed files removed"
if [ "$kept" -gt 0 ]; then
  echo "uninstall: $kept changed files kept (named above); remove them yourself if they are no longer wanted" >&2
fi
