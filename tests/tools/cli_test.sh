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

# no_temporaries DIR: nothing hidden (a temporary of the safe write) in DIR.
no_temporaries() {
   if ls -A "$1" | grep -q '^\.'; then fail "temporaries left in $1: $(ls -A "$1")"; else ok "no temporaries in $1"; fi
}

# global_grid NAME DEGREES VALUE: a GeoTIFF (Float64) of pixels DEGREES wide
# covering the globe in longitude/latitude, their values from the awk
# expression VALUE (i row, j column).
global_grid() {
   awk -v size="$2" "BEGIN { w = 360 / size; h = 180 / size;
                print \"ncols \" w \"\\nnrows \" h \"\\nxllcorner -180\\nyllcorner -90\\ncellsize \" size;
                for (i = 0; i < h; i++) { line = \"\"; for (j = 0; j < w; j++) line = line ($3) \" \"; print line } }" > "$work/$1.asc"
   gdal_translate -q --config AAIGRID_DATATYPE Float64 -a_srs EPSG:4326 "$work/$1.asc" "$work/$1.tif" ||
      fail "gdal_translate $1"
}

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
   expect_text "$work/err" "nowhere: No such file or directory" "missing directory is named"
   expect_status 1 "a file as the directory" "$tool" synth "$work/a/topo.dat"
   expect_text "$work/err" "topo.dat is not a directory" "a file is no directory"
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
   expect_text "$work/err" "^korvi-grid import: filled 64792 cells of $work/region.tif without a valid sample with the value of the nearest cell$" "filled cells counted, the product named"
   expect_status 2 "import without output" "$tool" import "$etopo"
   expect_status 0 "--name=value options" "$tool" import --fill=nearest --band=1 "$work/region.tif" "$work/out.dat"
   expect_status 2 "a flag given a value" "$tool" import --force=yes "$work/region.tif" "$work/out.dat"
   expect_status 1 "a source that does not exist" "$tool" import "$work/nowhere.tif" "$work/new.dat"
   expect_text "$work/err" "nowhere.tif cannot be read: No such file" "a missing source says so"
   expect_status 0 "--version" "$tool" --version
   expect_text "$work/out" "^korvi-grid [0-9]+\.[0-9]+" "the version is printed"
   check_import_faults
   check_import_safety
   check_import_quiet
}

# The summary and the messages on the edges of the format.
check_import_faults() {
   global_grid huge 1 '"2147483.648"'
   expect_status 1 "a value past the format" "$tool" import "$work/huge.tif" "$work/new.dat"
   expect_text "$work/err" "averages 2147483.648," "the value is printed exactly"
   global_grid empty 10 -9999
   gdal_translate -q -a_srs EPSG:4326 -a_nodata -9999 "$work/empty.asc" "$work/empty.tif" || fail "gdal_translate empty"
   expect_status 1 "--fill VALUE with no valid sample at all" "$tool" import --fill 5 "$work/empty.tif" "$work/new.dat"
   expect_text "$work/err" "no cell of .*empty.tif has a valid sample" "nothing to fill from is named"
   [ -e "$work/new.dat" ] && fail "a refused import wrote a file" || ok "nothing written"
}

# Where the output goes: through links, keeping permissions, never over
# the source or a file that is not a grid file unless forced.
check_import_safety() {
   global_grid ramp 10 "i * 36 + j"
   mkdir -p "$work/safe/real"
   "$tool" synth "$work/safe/real" > /dev/null || fail "synth for the safety checks"
   chmod 640 "$work/safe/real/topo.dat"
   ln -s real/topo.dat "$work/safe/link.dat"
   expect_status 0 "import through a link" "$tool" import -q "$work/ramp.tif" "$work/safe/link.dat"
   [ -L "$work/safe/link.dat" ] && ok "the link stays a link" || fail "the link was replaced"
   [ "$(stat -c %a "$work/safe/real/topo.dat")" = 640 ] && ok "the target keeps its mode" || fail "mode $(stat -c %a "$work/safe/real/topo.dat")"
   "$tool" info "$work/safe/real/topo.dat" > "$work/out" 2>&1
   expect_text "$work/out" "data: minimum 0.000, maximum 647.000" "the link's target holds the import"
   cp "$work/ramp.tif" "$work/ramp-copy.tif"
   expect_status 1 "the output is the source" "$tool" import --force "$work/ramp.tif" "$work/ramp.tif"
   expect_text "$work/err" "is the source itself" "the refusal says why"
   cmp -s "$work/ramp.tif" "$work/ramp-copy.tif" && ok "the source is untouched" || fail "the source changed"
   echo "my notes" > "$work/safe/notes.txt"
   expect_status 1 "a file that is not a grid file" "$tool" import "$work/ramp.tif" "$work/safe/notes.txt"
   expect_text "$work/err" "is not a grid file \(9 bytes" "the refusal says why"
   [ "$(cat "$work/safe/notes.txt")" = "my notes" ] && ok "the file is untouched" || fail "the file changed"
   expect_status 0 "--force replaces it" "$tool" import -q --force "$work/ramp.tif" "$work/safe/notes.txt"
   [ "$(file_size "$work/safe/notes.txt")" -eq 259208 ] && ok "forced file is a grid file" || fail "forced size"
   expect_status 1 "a directory as output" "$tool" import --force "$work/ramp.tif" "$work/safe/real"
   no_temporaries "$work/safe"
   no_temporaries "$work/safe/real"
}

# Progress only on a terminal (script gives the command one), -q quiet.
check_import_quiet() {
   expect_status 0 "import, standard error not a terminal" "$tool" import "$work/ramp.tif" "$work/q.dat"
   expect_text "$work/out" "^wrote .*q.dat" "the summary is printed"
   expect_text "$work/out" "^convention: longitude positive east" "the summary names the convention"
   grep -q '\.\.\.10' "$work/err" && fail "progress on a pipe" || ok "no progress on a pipe"
   expect_status 0 "import -q" "$tool" import -q "$work/ramp.tif" "$work/q.dat"
   [ -s "$work/out" ] && fail "-q printed $(cat "$work/out")" || ok "-q prints nothing"
   if command -v script > /dev/null; then
      script -qec "'$tool' import '$work/ramp.tif' '$work/q.dat' > /dev/null" /dev/null > "$work/tty" 2>&1
      expect_text "$work/tty" "0\.\.\.10\.\.\.20.*100 - done\." "progress on a terminal"
      script -qec "'$tool' import -q '$work/ramp.tif' '$work/q.dat'" /dev/null > "$work/tty" 2>&1
      [ -s "$work/tty" ] && fail "-q on a terminal printed $(cat "$work/tty")" || ok "-q on a terminal prints nothing"
   fi
}

check_folder() {
   global_grid topo 10 "i * 100 - 900"
   global_grid albedo 10 "0.1 + j / 100"
   printf 'ncols 4\nnrows 2\nxllcorner 10\nyllcorner 8\ncellsize 1\n300 310 320 330\n340 350 360 370\n' > "$work/inertia.asc"
   gdal_translate -q -a_srs EPSG:4326 "$work/inertia.asc" "$work/inertia.tif" || fail "gdal_translate inertia"
   mkdir "$work/mars"
   expect_status 0 "a folder from three sources" "$tool" folder "$work/mars" "$work/topo.tif" --fill nearest "$work/inertia.tif" "$work/albedo.tif"
   for f in topo inertia albedo; do
      "$tool" info "$work/mars/$f.dat" > "$work/info" 2>&1 && ok "$f.dat passes info" || fail "$f.dat fails info"
      expect_text "$work/out" "^wrote $work/mars/$f.dat" "the summary names $f.dat"
   done
   expect_text "$work/err" "^korvi-grid folder: filled 64792 cells of $work/inertia.tif without" "the option before the second source applied to it only"
   "$tool" info "$work/mars/inertia.dat" > "$work/info"
   expect_text "$work/info" "data: minimum 300.000, maximum 370.000" "inertia from its own source"
   cp -p "$work/mars/topo.dat" "$work/topo-before.dat"
   global_grid topo2 10 "i * 200"
   expect_status 1 "a source failing (cells without data)" "$tool" folder "$work/mars" "$work/topo2.tif" "$work/inertia.tif" "$work/albedo.tif"
   expect_text "$work/err" "left as it was" "the folder is said to be unchanged"
   cmp -s "$work/mars/topo.dat" "$work/topo-before.dat" && ok "topo.dat unchanged" || fail "topo.dat was replaced"
   no_temporaries "$work/mars"
   echo "not a grid" > "$work/mars/albedo.dat"
   expect_status 1 "a file in the folder that is not a grid file" "$tool" folder "$work/mars" "$work/topo2.tif" --fill 0 "$work/inertia.tif" "$work/albedo.tif"
   cmp -s "$work/mars/topo.dat" "$work/topo-before.dat" && ok "topo.dat unchanged" || fail "topo.dat was replaced"
   expect_status 0 "--force" "$tool" folder -q --force "$work/mars" "$work/topo2.tif" --fill=0 "$work/inertia.tif" "$work/albedo.tif"
   [ -s "$work/out" ] && fail "-q printed" || ok "-q prints nothing"
   cmp -s "$work/mars/topo.dat" "$work/topo-before.dat" && fail "topo.dat was not replaced" || ok "topo.dat replaced"
   [ "$(file_size "$work/mars/albedo.dat")" -eq 259208 ] && ok "albedo.dat replaced" || fail "albedo.dat size"
   no_temporaries "$work/mars"
   expect_status 2 "two sources only" "$tool" folder "$work/mars" "$work/topo.tif" "$work/albedo.tif"
   expect_status 2 "four sources" "$tool" folder "$work/mars" "$work/topo.tif" "$work/albedo.tif" "$work/albedo.tif" "$work/albedo.tif"
   expect_status 2 "a bad option value" "$tool" folder "$work/mars" --longitude north "$work/topo.tif" "$work/inertia.tif" "$work/albedo.tif"
   expect_status 1 "no such folder" "$tool" folder "$work/nowhere" "$work/topo.tif" "$work/inertia.tif" "$work/albedo.tif"
   expect_text "$work/err" "^korvi-grid folder: $work/nowhere: No such file or directory$" "a missing folder is said to be missing"
   check_folder_bodies
   check_folder_together
}

# Whether strace can trace here and inject faults (a container may forbid
# ptrace).
strace_can_inject() {
   command -v strace > /dev/null || return 1
   strace -qq -o /dev/null true 2> /dev/null || return 1
   ! strace -qq -o /dev/null -e inject=uname:error=EPERM uname > /dev/null 2>&1
}

# strace_folder INJECTION: folder of the three sources into $work/together
# under strace, INJECTION its -e inject= expression; LeakSanitizer, which
# cannot trace a traced process, is off.
strace_folder() {
   ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null -e inject="$1" \
      "$tool" folder -q "$work/together" "$work/topo.tif" --fill nearest "$work/inertia.tif" "$work/albedo.tif"
}

# same_files DIR1 DIR2: the three grid files of DIR1 are those of DIR2.
same_files() {
   for f in topo.dat inertia.dat albedo.dat; do cmp -s "$1/$f" "$2/$f" || return 1; done
}

# The three files go in place together or not at all: SIGINT injected at the
# first or the second rename waits until all three are new, then ends the
# process; a sync that fails on the second or third leaves the folder as it
# was.
check_folder_together() {
   if ! strace_can_inject; then
      echo "skipped: strace cannot trace or inject here, so the folder's all-or-nothing is not tried"
      return
   fi
   mkdir "$work/new" "$work/old" "$work/together"
   "$tool" folder -q "$work/new" "$work/topo.tif" --fill nearest "$work/inertia.tif" "$work/albedo.tif" || fail "folder for the new files"
   "$tool" synth "$work/old" > /dev/null || fail "synth for the old files"
   for when in 1 2; do
      cp "$work/old/"*.dat "$work/together/"
      expect_status 130 "SIGINT at rename $when ends the process by the signal" strace_folder "rename:signal=SIGINT:when=$when"
      same_files "$work/together" "$work/new" && ok "all three new after SIGINT at rename $when" ||
         fail "SIGINT at rename $when left $(for f in topo inertia albedo; do cmp -s "$work/together/$f.dat" "$work/new/$f.dat" && echo "$f new" || echo "$f old"; done | tr '\n' ' ')"
      no_temporaries "$work/together"
   done
   for when in 2 3; do
      cp "$work/old/"*.dat "$work/together/"
      expect_status 1 "sync $when of three fails" strace_folder "fsync:error=EIO:when=$when"
      expect_text "$work/err" "Input/output error" "the failed sync is named"
      expect_text "$work/err" "left as it was" "the folder is said to be unchanged"
      same_files "$work/together" "$work/old" && ok "all three old after sync $when failed" || fail "sync $when failed, and files were replaced"
      no_temporaries "$work/together"
   done
}

# Sources of different bodies are refused unless forced; one of no body
# goes with any.
check_folder_bodies() {
   mola="$(dirname "$0")/../../data/mars/megt90n000cb.lbl"
   [ -r "$mola" ] || { fail "no $mola"; return; }
   mkdir "$work/bodies"
   cp -p "$work/mars/topo.dat" "$work/topo-before.dat"
   expect_status 1 "Mars elevation, Earth albedo" "$tool" folder "$work/mars" "$mola" --fill 0 "$work/inertia.tif" "$work/albedo.tif"
   expect_text "$work/err" "^korvi-grid folder: the sources are of different bodies: .*megt90n000cb.lbl is of Mars \(mean radius 3396 km\), .*inertia.tif of Earth \(mean radius 6371 km\);$" "both bodies are named"
   expect_text "$work/err" "^give --force to make the folder all the same$" "the way out is named"
   cmp -s "$work/mars/topo.dat" "$work/topo-before.dat" && ok "the folder stays as it was" || fail "topo.dat was replaced"
   no_temporaries "$work/mars"
   expect_status 0 "--force takes them" "$tool" folder --force "$work/bodies" "$mola" --fill 0 "$work/inertia.tif" "$work/albedo.tif"
   expect_text "$work/out" "^coordinate system: .*, of Mars \(mean radius 3396 km\)$" "the summary names the body"
   # inertia.asc names no coordinate system; an extent given by hand names none either.
   expect_status 0 "sources of no body go with Mars" "$tool" folder "$work/bodies" "$mola" --fill 0 --assume-geographic "$work/inertia.asc" --fill 0 --extent 10,10,14,8 "$work/inertia.tif"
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
   # The true bounds swapped: an inverted header, which the viewer shows as
   # an inverted grey ramp.
   { tail -c +5 "$work/planet/topo.dat" | head -c 4; head -c 4 "$work/planet/topo.dat"
     tail -c +9 "$work/planet/topo.dat"; } > "$work/inverted.dat"
   expect_status 0 "info on an inverted header" "$tool" info "$work/inverted.dat"
   expect_text "$work/out" "^note: the header is inverted" "inverted header named"
   expect_text "$work/out" "^cells outside the header bounds: 0$" "no cell outside inverted bounds"
   expect_text "$work/out" "^verdict: OK" "inverted verdict"
   expect_status 1 "info on a missing file" "$tool" info "$work/none.dat"
   expect_text "$work/err" "cannot read" "missing file named"
   # A locale with a decimal comma and German messages changes nothing.
   if locale -a | grep -qx 'de_DE.utf8'; then
      LC_ALL=de_DE.UTF-8 "$tool" info "$work/planet/topo.dat" > "$work/de.out" 2>&1
      "$tool" info "$work/planet/topo.dat" > "$work/c.out" 2>&1
      cmp -s "$work/de.out" "$work/c.out" && ok "info the same in a comma locale" ||
         fail "info differs under de_DE: $(diff "$work/c.out" "$work/de.out")"
      expect_text "$work/de.out" "^mean: -?[0-9]+\.[0-9]{4} " "a decimal point under de_DE"
      LC_ALL=de_DE.UTF-8 "$tool" info "$work/none.dat" > /dev/null 2> "$work/de.err"
      expect_text "$work/de.err" "No such file or directory" "an English reason under de_DE"
   else
      echo "skipped: the locale de_DE.UTF-8 is not installed (locales-all)"
   fi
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
   expect_status 0 "a negative level" "$tool" flood "$work/planet/topo.dat" -3760
   expect_text "$work/out" "^level: -3760$" "the negative number is the level"
   expect_status 2 "an unknown option" "$tool" flood --x "$work/planet/topo.dat" 0
   expect_text "$work/err" "^korvi-grid flood: unknown option: --x$" "the message names the command and the option"
   # The GEL, and never a negative zero (the curve's lowest level floods nothing).
   expect_status 0 "flood --curve" "$tool" flood --curve "$work/planet/topo.dat"
   expect_text "$work/out" "^level,flooded_cells,flooded_fraction,flooded_area_km2,volume_km3,mean_depth,gel$" "the CSV ends with gel"
   grep -q -- "-0\.0*e+00\|,-0\.0*\(,\|$\)" "$work/out" && fail "a negative zero in the curve: $(grep -m1 -- '-0\.0' "$work/out")" || ok "no negative zero in the curve"
   expect_status 0 "flood --ocean lowest" "$tool" flood --ocean lowest "$work/planet/topo.dat" -3760
   expect_text "$work/out" "^ocean from: [0-9.]+[NS] [0-9.]+[EW] " "the ocean's source named"
   expect_text "$work/out" "^global equivalent layer: [0-9.]+ \(elevation units\)$" "the GEL printed"
   expect_status 0 "flood --gel" "$tool" flood --ocean 64.5N,9.5W --gel 137 "$work/planet/topo.dat"
   expect_text "$work/out" "^solved for: gel 137 " "the level solved for the GEL"
   # The planet's sidecar names its body's radius; a grid without one does not.
   expect_status 0 "--volume with the sidecar's radius" "$tool" flood --volume 1e7 "$work/planet/topo.dat"
   expect_text "$work/out" "^radius: 6371 km \(synthetic planet, from .*topo.vrt\)$" "the radius named"
   mkdir -p "$work/bare" && cp "$work/planet/topo.dat" "$work/bare/topo.dat"
   expect_status 2 "--volume without --radius or a sidecar" "$tool" flood --volume 1e7 "$work/bare/topo.dat"
   expect_text "$work/err" "^korvi-grid flood: --volume needs the body's --radius \(TOPO has no sidecar\)$" "the volume needs the body"
   expect_status 0 "flood without a sidecar" "$tool" flood "$work/bare/topo.dat" 0
   expect_text "$work/err" "has no sidecar .* the Earth's mean radius" "the default radius said on standard error"
   expect_status 2 "a bad place" "$tool" flood --ocean 95N,0E "$work/planet/topo.dat" 0
   expect_status 0 "flood --help" "$tool" flood --help
   expect_text "$work/out" "--ocean PLACE" "help describes --ocean"
}

check_basins() {
   make_planet
   expect_status 0 "basins" "$tool" basins --radius 3389.5 "$work/planet/topo.dat"
   expect_text "$work/out" "^rank  lowest cell +height +spill level +pass +spills into +cells +area km\^2 +volume km\^3$" "the table's header"
   expect_text "$work/out" "^   1  [0-9.]+[NS] [0-9.]+[EW] +-?[0-9.]+ +never spills +- +- +- +- +-$" "the lowest basin first, never spilling"
   lines=$(wc -l < "$work/out")
   [ "$lines" -eq 22 ] && ok "the radius, the header and the top 20" || fail "$lines lines for the top 20"
   expect_text "$work/out" "^radius: 3389.5 km \(as given\)$" "the radius named"
   expect_status 0 "basins --csv --top 3" "$tool" basins --csv --top 3 "$work/planet/topo.dat"
   expect_text "$work/out" "^rank,lowest,height,spill_level,pass,into,cells,area_km2,volume_km3$" "the CSV header"
   expect_text "$work/out" "^2,[0-9.]+[NS] [0-9.]+[EW],-?[0-9.]+,-?[0-9.]+,[0-9.]+[NS] [0-9.]+[EW],[0-9.]+[NS] [0-9.]+[EW],[0-9]+," "a basin that spills"
   lines=$(wc -l < "$work/out")
   [ "$lines" -eq 4 ] && ok "three basins" || fail "$lines lines for three basins"
   expect_status 2 "a bad --top" "$tool" basins --top x "$work/planet/topo.dat"
   expect_text "$work/err" "^korvi-grid basins: --top needs a whole number" "the bad --top named"
   expect_status 1 "basins of a missing file" "$tool" basins "$work/none.dat"
   expect_status 0 "basins --help" "$tool" basins --help
   expect_text "$work/out" "usage: korvi-grid basins" "help shows the usage"
   expect_status 0 "the overview lists basins" "$tool" --help
   expect_text "$work/out" "^  basins " "basins in the command list"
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

   # In a colour table: one slice over every height paints every cell in it;
   # the legend adds its rows under the map.
   printf '%s\n' "-1e7 200/40/10 1e7 200/40/10" > "$work/one.cpt"
   expect_status 0 "render in a table" "$tool" render --cpt "$work/one.cpt" \
      "$work/planet/albedo.dat" "$work/one.png"
   for at in 0,0 359,179 180,90; do
      px=$(/usr/bin/convert "$work/one.png" -format "%[pixel:p{$at}]" info:)
      case "$px" in
         "srgb(200,40,10)") ok "pixel $at in the table's colour" ;;
         *) fail "pixel $at is $px" ;;
      esac
   done
   expect_status 0 "render with a legend" "$tool" render --cpt "$work/one.cpt" --legend --flood 0 \
      "$work/planet/topo.dat" "$work/legend.png"
   size=$(/usr/bin/convert "$work/legend.png" -format "%wx%h" info:)
   [ "$size" = "360x260" ] && ok "the legend under the map" || fail "legend picture $size"
   expect_status 2 "a legend without a table" "$tool" render --legend "$work/planet/topo.dat" "$work/x.png"
   expect_status 1 "a table that is not there" "$tool" render --cpt no/such "$work/planet/topo.dat" "$work/x.png"
   expect_text "$work/err" "neither a file nor one of GMT's tables" "says where it looked"
   printf '0 black 1 nocolour\n' > "$work/bad.cpt"
   expect_status 1 "a broken table" "$tool" render --cpt "$work/bad.cpt" "$work/planet/topo.dat" "$work/x.png"
   expect_text "$work/err" "bad.cpt:1: unknown colour name: nocolour" "names the file and line"
   # On the map: a world file and the coordinate system beside the PNG (the
   # synthetic planet's sphere from its sidecar), or a GeoTIFF.
   [ -f "$work/one.pgw" ] && [ -f "$work/one.png.aux.xml" ] && ok "world file and system beside the PNG" \
      || fail "no world file or system beside one.png"
   gdalinfo "$work/one.png" > "$work/out" 2>&1
   expect_text "$work/out" "^Origin = \(0\.0+,90\.0+\)$" "the picture's west edge at 0 E, its top at 90 N"
   expect_text "$work/out" "synthetic planet" "on the body's sphere"
   [ -f "$work/legend.pgw" ] && fail "a picture with a legend placed on the map" || ok "a legend is no map"
   expect_status 0 "render as a GeoTIFF" "$tool" render "$work/planet/topo.dat" "$work/map.tif"
   gdalinfo "$work/map.tif" > "$work/out" 2>&1
   expect_text "$work/out" "Band 3 .*ColorInterp=Blue" "three bands of colour"
   expect_text "$work/out" "^Origin = \(0\.0+,90\.0+\)$" "the GeoTIFF placed"
   if [ -f /usr/share/gmt/cpt/SCM/batlow.cpt ]; then
      expect_status 0 "render in one of GMT's tables by name" "$tool" render --cpt SCM/batlow \
         "$work/planet/topo.dat" "$work/batlow.png"
   fi
}

. "$(dirname "$0")/cli_example.sh"

case "$command" in
   synth) check_synth ;;
   import) check_import ;;
   folder) check_folder ;;
   example) check_example ;;
   info) check_info ;;
   flood) check_flood ;;
   basins) check_basins ;;
   render) check_render ;;
   *) fail "no checks for command '$command'" ;;
esac
echo "$failures failed"
exit "$failures"
