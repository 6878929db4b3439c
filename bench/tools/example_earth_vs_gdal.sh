#!/bin/sh
# Whole-process benchmark of korvi-grid example --body earth (an import of
# ETOPO5, 37 MB of 5 arc-minute nodes, into one-degree cells, plus the
# synthetic layers and the sidecars) against gdal_translate -r average of
# the same file to 360 x 180 (GDAL's own averaging, by pixel count, not
# true area), in one run, the two taking turns RUNS times.  Printed are
# every run's wall seconds, the medians and korvi-grid's as a ratio to
# GDAL's.
# usage: bench/tools/example_earth_vs_gdal.sh [RUNS]   (after scripts/build)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-9}
tool=$top/build/tools/gridtool/korvi-grid
etopo5=/usr/share/ferret-vis/data/etopo5.cdf
for program in "$tool" /usr/bin/time gdal_translate; do
   command -v "$program" > /dev/null || { echo "example_earth_vs_gdal.sh: $program is missing (scripts/build, scripts/install-deps)" >&2; exit 1; }
done
[ -r "$etopo5" ] || { echo "example_earth_vs_gdal.sh: $etopo5 is missing (install ferret-datasets)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvi-earth.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
cd "$work"

seconds() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1; }
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours="" gdal=""
i=0
while [ "$i" -lt "$runs" ]; do
   rm -rf earth b.tif
   ours="$ours $(seconds "$tool" example -q --body earth earth)"
   gdal="$gdal $(seconds gdal_translate -q -r average -outsize 360 180 "$etopo5" b.tif)"
   i=$((i + 1))
done
a=$(echo "$ours" | median); b=$(echo "$gdal" | median)
echo "korvi-grid example --body earth:$ours (median $a s)"
echo "gdal_translate -r average      :$gdal (median $b s)"
awk -v a="$a" -v b="$b" 'BEGIN { printf "   ratio %.2f\n", a / b }'
