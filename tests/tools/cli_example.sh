# cli_example.sh: the checks of korvi-grid example, sourced by cli_test.sh
# (its helpers, $tool and $work are set there).

# korvi-grid example: Mars's elevation as import makes it from the shipped
# product, the synthetic inertia and albedo of seed 1; the folder made if
# missing; --keep leaves every file that is there alone; the files go in
# place together.
check_example() {
   mola="$(dirname "$0")/../../data/mars/megt90n000cb.lbl"
   mkdir "$work/seed1" "$work/user"
   "$tool" synth --seed 1 "$work/seed1" > /dev/null || fail "synth seed 1"
   "$tool" import -q "$mola" "$work/mola.dat" || fail "import of the product"
   expect_status 0 "example into a new folder" "$tool" example "$work/mars"
   cmp -s "$work/mars/topo.dat" "$work/mola.dat" && ok "topo.dat is the product's import" || fail "topo.dat is not the import of $mola"
   same_layers "$work/mars" "$work/seed1" "inertia.dat albedo.dat" && ok "inertia and albedo are synth's of seed 1" || fail "inertia or albedo differ from synth's"
   expect_text "$work/out" "megt90n000cb.lbl: 1440 x 720 samples" "the import's summary names the product"
   expect_text "$work/out" "^wrote $work/mars/albedo.dat: synthetic albedo \(korvi-grid synth, seed 1\)" "the synthetic layers are said to be synthetic"
   # A user's grid, and a file that is not one: --keep adds only inertia.dat.
   "$tool" synth --seed 7 "$work/user" > /dev/null && rm "$work/user/inertia.dat" || fail "synth seed 7"
   echo "my notes" > "$work/user/albedo.dat"
   cp -p "$work/user/topo.dat" "$work/user-topo.dat"
   expect_status 0 "--keep adds the missing file" "$tool" example --keep "$work/user"
   cmp -s "$work/user/topo.dat" "$work/user-topo.dat" && ok "--keep kept the user's topo.dat" || fail "--keep replaced topo.dat"
   [ "$(cat "$work/user/albedo.dat")" = "my notes" ] && ok "--keep kept a file that is no grid file" || fail "--keep replaced albedo.dat"
   same_layers "$work/user" "$work/seed1" "inertia.dat" && ok "--keep wrote the missing inertia.dat" || fail "inertia.dat not written"
   expect_text "$work/out" "^kept $work/user/topo.dat: it was there$" "kept files are named"
   expect_status 0 "--keep with all three there" "$tool" example -q --keep "$work/user"
   [ -s "$work/out" ] && fail "-q printed" || ok "-q prints nothing"
   cmp -s "$work/user/topo.dat" "$work/user-topo.dat" && ok "nothing replaced" || fail "topo.dat replaced"
   # Without --keep: grid files are replaced, others only with --force.
   expect_status 1 "a file that is not a grid file" "$tool" example "$work/user"
   expect_text "$work/err" "albedo.dat is not a grid file" "the file is named"
   cmp -s "$work/user/topo.dat" "$work/user-topo.dat" && ok "the folder stays as it was" || fail "topo.dat replaced"
   expect_status 0 "--force" "$tool" example --force "$work/user"
   same_layers "$work/user" "$work/mars" "topo.dat inertia.dat albedo.dat" && ok "--force replaced all three" || fail "--force left files"
   no_temporaries "$work/user"
   expect_status 2 "no folder" "$tool" example
   expect_status 2 "two folders" "$tool" example "$work/a" "$work/b"
   expect_status 2 "--force with --keep" "$tool" example --force --keep "$work/user"
   expect_status 1 "a file as the folder" "$tool" example "$work/mola.dat"
   expect_text "$work/err" "mola.dat is not a directory" "the file is named"
   expect_status 1 "a folder whose parent is missing" "$tool" example "$work/nowhere/mars"
   expect_text "$work/err" "cannot make $work/nowhere/mars: No such file or directory" "the folder is named"
   check_example_install
   check_example_together
   check_example_bodies
}

# --body moon and earth: each elevation is the import of its product, the
# sidecars name the body (the Earth's, which ETOPO5 does not name, from
# example itself); without ferret-datasets' file, example names the package.
check_example_bodies() {
   lola="$(dirname "$0")/../../data/moon/LDEM_4.LBL"
   etopo5=/usr/share/ferret-vis/data/etopo5.cdf
   "$tool" import -q "$lola" "$work/lola.dat" || fail "import of LOLA"
   "$tool" import -q "$etopo5" "$work/etopo5.dat" 2> /dev/null || fail "import of ETOPO5"
   for body in moon:Moon:lola earth:Earth:etopo5; do
      word=${body%%:*}; rest=${body#*:}; name=${rest%%:*}; import=${rest#*:}
      expect_status 0 "example --body $word" "$tool" example --body "$word" "$work/$word"
      cmp -s "$work/$word/topo.dat" "$work/$import.dat" && ok "the $word's topo.dat is the product's import" || fail "the $word's topo.dat differs from the import"
      for f in topo inertia albedo; do
         gdalinfo "$work/$word/$f.vrt" 2> /dev/null | grep -q "KORVI_BODY=$name\$" && ok "$word: $f's sidecar names $name" || fail "$word: $f's sidecar does not name $name"
      done
   done
   expect_text "$work/out" "^body: Earth, mean radius 6371 km" "the Earth's radius is said"
   expect_status 2 "an unknown body" "$tool" example --body venus "$work/venus"
   expect_text "$work/err" "no such body \(mars, moon or earth\): venus" "the body is named"
   expect_status 0 "--body in capitals" "$tool" example -q --body MOON "$work/MOON"
   if unshare -m true 2> /dev/null; then
      expect_status 1 "the Earth without ferret-datasets" unshare -m sh -c 'mount -t tmpfs none "$(dirname "$1")" && exec "$2" example --body earth "$3"' sh "$etopo5" "$tool" "$work/noearth"
      expect_text "$work/err" "looked for $etopo5; install Debian's ferret-datasets package" "the package is named"
      [ -e "$work/noearth" ] && fail "a folder was made" || ok "no folder made"
   else
      echo "skipped: no mount namespace here, so the Earth's product cannot be hidden"
   fi
}

# same_layers DIR1 DIR2 NAMES: the files NAMES of DIR1 are those of DIR2.
same_layers() {
   for f in $3; do cmp -s "$1/$f" "$2/$f" || return 1; done
}

# Installed, the tool takes the product from share/korvi/mars beside its
# bin folder, wherever the install is.
check_example_install() {
   mkdir -p "$work/prefix/bin" "$work/prefix/share/korvi/mars"
   cp "$tool" "$work/prefix/bin/korvi-grid"
   cp "$(dirname "$mola")/megt90n000cb.lbl" "$(dirname "$mola")/MEGT90N000CB.IMG" "$work/prefix/share/korvi/mars/"
   expect_status 0 "example from an install" "$work/prefix/bin/korvi-grid" example "$work/installed"
   expect_text "$work/out" "^$work/prefix/bin/../share/korvi/mars/megt90n000cb.lbl: 1440 x 720" "the installed product is used"
   cmp -s "$work/installed/topo.dat" "$work/mola.dat" && ok "the same elevation" || fail "topo.dat differs"
}

# A failed sync leaves an existing folder as it was, and takes away a
# folder it made; SIGINT at a rename waits until all three are in place.
check_example_together() {
   if ! strace_can_inject; then
      echo "skipped: strace cannot trace or inject here, so the example's all-or-nothing is not tried"
      return
   fi
   cp "$work/seed1/"*.dat "$work/user/"
   expect_status 1 "sync 3 of three fails" strace_example "fsync:error=EIO:when=3" "$work/user"
   expect_text "$work/err" "left as it was" "the folder is said to be unchanged"
   same_layers "$work/user" "$work/seed1" "topo.dat inertia.dat albedo.dat" && ok "all three old after the failed sync" || fail "files were replaced"
   no_temporaries "$work/user"
   expect_status 1 "sync 1 of three fails in a new folder" strace_example "fsync:error=EIO:when=1" "$work/fresh"
   expect_text "$work/err" "topo.dat: cannot write it to the disk: Input/output error" "the failed sync is named"
   expect_text "$work/err" "fresh removed again" "the folder is said to be taken away"
   [ -e "$work/fresh" ] && fail "the new folder was left" || ok "the new folder is taken away"
   expect_status 130 "SIGINT at rename 2 ends the process by the signal" strace_example "rename:signal=SIGINT:when=2" "$work/user"
   same_layers "$work/user" "$work/mars" "topo.dat inertia.dat albedo.dat" && ok "all three new after SIGINT at rename 2" || fail "SIGINT at rename 2 cut the renames apart"
}

# strace_example INJECTION DIR: example into DIR under strace (as strace_folder).
strace_example() {
   ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null -e inject="$1" \
      "$tool" example -q "$2"
}
