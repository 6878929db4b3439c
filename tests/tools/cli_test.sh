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
   if grep -Eq "$2" "$1"; then ok "$3"; else fail "$3: no '$2' in"; cat "$1"; fi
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

case "$command" in
   synth) check_synth ;;
   *) fail "no checks for command '$command'" ;;
esac
echo "$failures failed"
exit "$failures"
