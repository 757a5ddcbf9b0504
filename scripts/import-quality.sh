#!/usr/bin/env bash
# Measures the importer's lit and unlit quality beside ImageMagick's
# conversion on the photos of Debian's python3-skimage and
# python-matplotlib-data packages (whichever are installed).
# usage: scripts/import-quality.sh BIN_FOLDER
set -euo pipefail
bin=$(cd "${1:?usage: import-quality.sh BIN_FOLDER}" && pwd)
skimage=/usr/lib/python3/dist-packages/skimage/data
mpl=/usr/share/matplotlib/mpl-data/sample_data
photos=()
for p in "$skimage/astronaut.png" "$skimage/chelsea.png" "$skimage/coffee.png" "$skimage/rocket.jpg" \
         "$skimage/motorcycle_left.png" "$mpl/grace_hopper.jpg"; do
  [ -f "$p" ] && photos+=("$p")
done
if [ ${#photos[@]} -eq 0 ]; then
  echo "import-quality: no photos found; install python3-skimage or python-matplotlib-data to measure" >&2
  exit 0
fi
command -v convert >/dev/null || { echo "import-quality: ImageMagick's convert is missing (make deps)" >&2; exit 1; }
"$bin/import_quality" "${photos[@]}"
