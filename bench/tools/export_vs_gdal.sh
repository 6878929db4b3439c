#!/bin/sh
# Whole-process benchmark of korvi-grid export against GDAL's own tools on
# the same data, in one run, the commands taking turns RUNS times:
#   - a grid file as a GeoTIFF: korvi-grid export topo.dat against
#     gdal_translate of its sidecar (Float32, deflated, the same predictor);
#   - the northern ocean of Mars at -3760 m as a GeoPackage: korvi-grid
#     export --outline (polygons and shoreline, each with its figures)
#     against gdal_polygonize.py of the same ocean's mask (made beforehand,
#     not timed).
# The folder is Mars as korvi-grid example makes it, in a temporary folder.
# Printed are every run's wall seconds, the medians and korvi-grid's medians
# as ratios to GDAL's.
# usage: bench/tools/export_vs_gdal.sh [RUNS]   (after scripts/build)
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-9}
tool=$top/build/tools/gridtool/korvi-grid
for program in "$tool" /usr/bin/time gdal_translate gdal_polygonize.py gdal_calc.py; do
   command -v "$program" > /dev/null || { echo "export_vs_gdal.sh: $program is missing (scripts/build, scripts/install-deps)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/korvi-export.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
"$tool" example -q "$work/mars"
cd "$work/mars"
"$tool" export --water=-3760 --ocean 64.5N,9.5W topo.dat depth.tif 2> /dev/null
gdal_calc.py --quiet -A depth.tif --calc="isfinite(A)" --type=Byte --NoDataValue=0 --outfile=mask.tif

seconds() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1; }
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours_tif="" gdal_tif="" ours_gpkg="" gdal_gpkg=""
i=0
while [ "$i" -lt "$runs" ]; do
   rm -f a.tif b.tif a.gpkg b.gpkg
   ours_tif="$ours_tif $(seconds "$tool" export topo.dat a.tif)"
   gdal_tif="$gdal_tif $(seconds gdal_translate -q -ot Float32 -co COMPRESS=DEFLATE -co PREDICTOR=3 topo.vrt b.tif)"
   ours_gpkg="$ours_gpkg $(seconds "$tool" export --outline=-3760 --ocean 64.5N,9.5W topo.dat a.gpkg)"
   gdal_gpkg="$gdal_gpkg $(seconds gdal_polygonize.py -q -f GPKG mask.tif b.gpkg)"
   i=$((i + 1))
done
report() {
   a=$(echo "$2" | median); b=$(echo "$4" | median)
   echo "$1:$2 (median $a s)"
   echo "$3:$4 (median $b s)"
   awk -v a="$a" -v b="$b" 'BEGIN { printf "   ratio %.2f\n", a / b }'
}
report "korvi-grid export GeoTIFF  " "$ours_tif" "gdal_translate of the VRT " "$gdal_tif"
report "korvi-grid export --outline" "$ours_gpkg" "gdal_polygonize.py of mask" "$gdal_gpkg"
