#!/usr/bin/env bash
# Removes what the last `make install` put in place, as CMake recorded it in
# the build's install_manifest.txt (paths under the prefix, without DESTDIR;
# DESTDIR from the environment is put in front again).  Folders the install
# made for this project alone go too once empty; shared ones (bin, man1,
# the icon theme) stay.
# usage: DESTDIR=... scripts/uninstall.sh BUILD_FOLDER/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: uninstall.sh BUILD_FOLDER/install_manifest.txt}
if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest is missing: nothing was installed from this build (run make install first)" >&2
  exit 1
fi
root=${DESTDIR:-}
removed=0
while IFS= read -r path || [ -n "$path" ]; do
  [ -n "$path" ] || continue
  target="$root$path"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    echo "uninstall: removed $target"
    removed=$((removed + 1))
  fi
  folder=$(dirname -- "$target")
  case "$folder" in
    */quorvel) rmdir -- "$folder" 2>/dev/null || true ;;
  esac
done < "$manifest"
echo "uninstall: $removed files removed"
