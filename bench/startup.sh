#!/usr/bin/env bash
# Measures what one whole run of paridispari costs beside the least a program can do to print
# the same report (floor.c: one write(2), linked statically): instructions counted by callgrind,
# which are the same on every run, and median wall time over many runs by hyperfine.
#
#   bench/startup.sh [build-dir]     # default build-dir: build/startup, configured as users get it
#
# Needs valgrind, hyperfine and a C compiler that links statically (Debian: valgrind, hyperfine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/startup}
runs=${RUNS:-500}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target paridispari >/dev/null
program=$build/paridispari
floor=$scratch/floor
"${CC:-cc}" -O2 -static -o "$floor" "$root/bench/floor.c"
cmp <("$floor") <("$program") ||
  { echo "the floor does not print the program's report" >&2; exit 1; }

# Prints the instructions callgrind counts for one whole run of $1.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : //p'
}

# Prints the median wall time, in seconds, of the runs of $1 in hyperfine's CSV export $2.
median() { awk -F, -v command="$1" '$1 == command { print $4 }' "$2"; }

floor_instructions=$(instructions "$floor")
program_instructions=$(instructions "$program")

# hyperfine's warnings about outliers would only interrupt the table; its errors still show.
hyperfine -N --style none --warmup 50 --runs "$runs" --export-csv "$scratch/times.csv" \
  "$floor" "$program" >/dev/null 2>"$scratch/hyperfine.log" ||
  { cat "$scratch/hyperfine.log" >&2; exit 1; }
floor_median=$(median "$floor" "$scratch/times.csv")
program_median=$(median "$program" "$scratch/times.csv")

awk -v fi="$floor_instructions" -v pi="$program_instructions" \
    -v fm="$floor_median" -v pm="$program_median" -v runs="$runs" 'BEGIN {
  printf "%-22s %14s %14s %8s %8s\n", "", "floor", "paridispari", "ratio", "target"
  printf "%-22s %14d %14d %8.2f %8.2f\n", "instructions", fi, pi, pi / fi, 2.5
  printf "%-22s %14.1f %14.1f %8.2f %8.2f\n", "median wall time (us)", fm * 1e6, pm * 1e6,
    pm / fm, 1.3
  printf "(%d runs of each, side by side)\n", runs
}'
