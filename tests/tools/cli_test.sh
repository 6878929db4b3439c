#!/bin/sh
# Runs the real korvi-grid binary: one command's main path and its errors.
# usage: cli_test.sh KORVI_GRID COMMAND
# Each check prints "ok" or "FAIL: ..."; the exit status is the number of
# failures (0 when all pass).
set -u
tool=$1
command=$2
work=$(mktemp -d /tmp/korvi-grid-cli.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# expect_status WANT DESCRIPTION COMMAND...: runs COMMAND, output to $work/out
# and $work/err, and checks its exit status.
expect_status() {
   want=$1; what=$2; shift 2
   "$@" > "$work/out" 2> "$work/err"
   got=$?
   if [ "$got" -eq "$want" ]; then ok "$what"; else fail "$what: status $got, wanted $want"; cat "$work/err"; fi
}

# expect_text FILE PATTERN DESCRIPTION: FILE contains PATTERN (grep -E).
expect_text() {
   if grep -Eq -- "$2" "$1"; then ok "$3"; else fail "$3: no '$2' in"; cat "$1"; fi
}

file_size() { wc -c < "$1" | tr -d ' '; }

check_synth() {
   mkdir "$work/a" "$work/b" "$work/c"
   expect_status 0 "synth writes a planet" "$tool" synth --seed 7 "$work/a"
   (cd "$work/b" && "$tool" synth --seed 7) || fail "synth into the current directory"
   "$tool" synth --seed 8 "$work/c" || fail "synth seed 8"
   for f in topo.dat inertia.dat albedo.dat; do
      [ "$(file_size "$work/a/$f")" -eq 259208 ] && ok "$f is 259208 bytes" || fail "$f size"
      cmp -s "$work/a/$f" "$work/b/$f" && ok "$f same for the same seed" || fail "$f differs for one seed"
   done
   cmp -s "$work/a/topo.dat" "$work/c/topo.dat" && fail "seeds 7 and 8 give the same topo" || ok "other seed, other planet"
   expect_status 0 "synth --help" "$tool" synth --help
   expect_text "$work/out" "usage: korvi-grid synth" "help shows the usage"
   expect_status 2 "bad seed" "$tool" synth --seed x12 "$work/a"
   expect_text "$work/err" "seed" "bad seed is named"
   expect_status 1 "missing directory" "$tool" synth "$work/nowhere"
   expect_text "$work/err" "not a directory" "missing directory is named"
   expect_status 2 "unknown command" "$tool" bogus
}

# A planet to read, made by the tool itself.
make_planet() {
   mkdir -p "$work/planet"
   "$tool" synth --seed 1 "$work/planet" || fail "synth for the other commands"
}

check_import() {
   etopo=/usr/share/ferret-vis/data/etopo60.cdf
   expect_status 0 "import etopo60" "$tool" import "$etopo" "$work/earth.dat"
   [ "$(file_size "$work/earth.dat")" -eq 259208 ] && ok "imported file is complete" || fail "imported size"
   expect_status 0 "the imported file passes info" "$tool" info "$work/earth.dat"
   # A raster in metres (Web Mercator), made with GDAL's own tools.
   printf 'ncols 4\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1000\n1 2 3 4\n5 6 7 8\n' > "$work/m.asc"
   gdal_translate -q -a_srs EPSG:3857 "$work/m.asc" "$work/mercator.tif" || fail "gdal_translate"
   expect_status 1 "projected source refused" "$tool" import "$work/mercator.tif" "$work/out.dat"
   expect_text "$work/err" "nor an equirectangular" "refusal names the reason"
   [ -e "$work/out.dat" ] && fail "a refused import left a file" || ok "no file after a refusal"
   echo "not a raster" > "$work/junk.tif"
   expect_status 1 "unreadable source" "$tool" import "$work/junk.tif" "$work/out.dat"
   expect_text "$work/err" "cannot be read" "unreadable source is named"
   # A raster of one region only: cells without data need --fill.
   gdal_translate -q -a_srs EPSG:4326 -a_ullr 10 10 14 8 "$work/m.asc" "$work/region.tif" || fail "region"
   expect_status 1 "cells without data refused" "$tool" import "$work/region.tif" "$work/out.dat"
   expect_text "$work/err" "64792 of 64800 cells have no valid sample" "empty cells counted"
   expect_status 0 "--fill nearest" "$tool" import --fill nearest "$work/region.tif" "$work/out.dat"
   expect_text "$work/err" "filled 64792 cells" "filled cells counted"
   expect_status 2 "import without output" "$tool" import "$etopo"
}

check_info() {
   make_planet
   expect_status 0 "info on a good file" "$tool" info "$work/planet/topo.dat"
   expect_text "$work/out" "^verdict: OK" "good verdict"
   head -c 50 "$work/planet/topo.dat" > "$work/short.dat"
   expect_status 1 "info on a short file" "$tool" info "$work/short.dat"
   expect_text "$work/out" "64789 value\(s\) wholly past" "missing values counted"
   expect_text "$work/out" "-0.001" "what missing values read as"
   expect_text "$work/out" "^verdict: WRONG" "short verdict"
   # Header claiming 0 ... 1 over data from about -8000 to +20000.
   { printf '\000\000\000\000\350\003\000\000'; tail -c +9 "$work/planet/topo.dat"; } > "$work/narrow.dat"
   expect_status 1 "info on narrow header bounds" "$tool" info "$work/narrow.dat"
   expect_text "$work/out" "cells lie outside the header bounds" "cells outside named"
   expect_status 1 "info on a missing file" "$tool" info "$work/none.dat"
   expect_text "$work/err" "cannot read" "missing file named"
}

check_flood() {
   make_planet
   expect_status 0 "flood at 0" "$tool" flood --radius 3389.5 "$work/planet/topo.dat" 0
   expect_text "$work/out" "flooded fraction of the surface: [0-9.]+ %" "fraction printed"
   expect_text "$work/out" "water volume: [0-9.e+]+ km\^3" "volume printed"
   expect_status 0 "flood --curve" "$tool" flood --curve "$work/planet/topo.dat"
   expect_text "$work/out" "^level,flooded_cells,flooded_fraction" "CSV header"
   lines=$(wc -l < "$work/out")
   [ "$lines" -gt 200 ] && ok "curve has $lines lines" || fail "curve has $lines lines"
   expect_status 2 "level not a number" "$tool" flood "$work/planet/topo.dat" deep
   expect_status 2 "bad radius" "$tool" flood --radius -1 "$work/planet/topo.dat" 0
   expect_status 1 "flood on a missing file" "$tool" flood "$work/none.dat" 0
}

check_render() {
   make_planet
   expect_status 0 "render a layer" "$tool" render "$work/planet/albedo.dat" "$work/albedo.png"
   expect_status 0 "render flooded" "$tool" render --flood 0 "$work/planet/topo.dat" "$work/topo.png"
   for f in albedo.png topo.png; do
      sig=$(head -c 8 "$work/$f" | od -An -tx1 | tr -d ' \n')
      [ "$sig" = "89504e470d0a1a0a" ] && ok "$f is a PNG" || fail "$f signature $sig"
   done
   expect_status 1 "render into a missing directory" "$tool" render "$work/planet/topo.dat" "$work/no/x.png"
   ls "$work/no" > /dev/null 2>&1 && fail "directory appeared" || ok "nothing written"
   expect_status 2 "render with a bad level" "$tool" render --flood 1.5 "$work/planet/topo.dat" "$work/x.png"
}

case "$command" in
   synth) check_synth ;;
   import) check_import ;;
   info) check_info ;;
   flood) check_flood ;;
   render) check_render ;;
   *) fail "no checks for command '$command'" ;;
esac
echo "$failures failed"
exit "$failures"
