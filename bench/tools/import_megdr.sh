#!/bin/sh
# Whole-process benchmark of korvi-grid import on a product shaped like a
# MOLA MEGDR (PDS3 label, 16-bit MSB image, PPD pixels per degree; 64 makes
# 23040 x 11520 samples, 530 MB), made in a temporary folder and removed
# afterwards, against GDAL's own one-degree averages of the same file in the
# same run:
#   gdal_translate -r average -outsize 360 180   (rounds integer averages)
#   gdalwarp -r average -te 0 -90 360 90 -ts 360 180, into the geographic
#     system of the same body (-t_srs), which -te in degrees needs
# Each command runs RUNS times, taking turns; printed are every run's wall
# and CPU seconds and peak memory (GNU time's maximum resident set), the
# medians, and korvi-grid's medians as ratios to each peer's.  The machine's
# load is printed before and after: timings are only comparable within one
# run.
# usage: bench/tools/import_megdr.sh [PPD [RUNS]]   (after scripts/build)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
ppd=${1:-64}
runs=${2:-3}
tool=$top/build/tools/gridtool/korvi-grid
make=$top/build/bench/tools/make_megdr
for program in "$tool" "$make" /usr/bin/time gdal_translate gdalwarp; do
   command -v "$program" > /dev/null || { echo "import_megdr.sh: $program is missing (scripts/build, scripts/install-deps)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/korvi-megdr.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

"$make" "$ppd" "$work"
echo "product: $(du -h "$work/megdr.img" | cut -f1) at $ppd pixels per degree"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 minutes; $(nproc) cores)"

# run NAME COMMAND...: one timed run, its figures appended to $work/NAME.
run() {
   name=$1
   shift
   /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > /dev/null 2> "$work/err" ||
      { echo "$name failed:" >&2; cat "$work/err" >&2; exit 1; }
   cat "$work/time" >> "$work/$name"
   awk -v name="$name" '{ printf "%-15s %7.2f s wall %7.2f s cpu %8.1f MB\n", name, $1, $2 + $3, $4 / 1024 }' "$work/time"
}

mars="+proj=longlat +R=3396000 +no_defs"
for k in $(seq "$runs"); do
   run korvi-grid "$tool" import -q --force "$work/megdr.lbl" "$work/korvi.dat"
   run gdal_translate gdal_translate -q -r average -outsize 360 180 "$work/megdr.lbl" "$work/translate.tif"
   run gdalwarp gdalwarp -q -overwrite -r average -t_srs "$mars" -te 0 -90 360 90 -ts 360 180 \
      "$work/megdr.lbl" "$work/warp.tif"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# median FILE COLUMN: the median of one column of a command's runs.
median() {
   sort -n -k "$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "medians of $runs runs:"
for name in korvi-grid gdal_translate gdalwarp; do
   awk -v name="$name" -v t="$(median "$work/$name" 1)" -v m="$(median "$work/$name" 4)" \
      'BEGIN { printf "%-15s %7.2f s wall %8.1f MB\n", name, t, m / 1024 }'
done
for peer in gdal_translate gdalwarp; do
   awk -v peer="$peer" -v t="$(median "$work/korvi-grid" 1)" -v m="$(median "$work/korvi-grid" 4)" \
      -v pt="$(median "$work/$peer" 1)" -v pm="$(median "$work/$peer" 4)" \
      'BEGIN { printf "korvi-grid / %-15s time %.2f, memory %.2f\n", peer, t / pt, m / pm }'
done
