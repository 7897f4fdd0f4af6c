#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests run it: wine.sh SERVER LOADER... -- PROGRAM ARGS,
# where SERVER is Wine's wineserver and LOADER the words that start Wine's loader. Without a
# PROGRAM, it starts the prefix's server alone, making the prefix where it has none; as
# wine.sh SERVER --stop, it stops the server and waits for its end, failing where none was up.
#
# The server stays up for ten minutes after its last program has ended, and the test run stops it
# at its end: a server that ends with its last program kills what the prefix still runs, which an
# emulated program, slow to end, can still be. The system programs that a new server's first
# program starts (services.exe and the like) outlive every test, so the start that makes the
# server starts them too, holding none of its caller's files: a test's output, which CTest reads
# to its end, would otherwise stay open as long as they run.
set -euo pipefail
# No mount manager: under qemu-i386, whose signal frames lack the trap number that Wine's 32-bit
# exception handling reads, its driver faults until it dies, and the server, in one start of four,
# with it. The tests name their files by Unix paths, which need none.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mountmgr.sys=
server=$1
loader=()
shift
if [[ $1 == --stop ]]; then
  "$server" --kill || { echo "wine.sh: no server kept the prefix up" >&2; exit 1; }
  exec "$server" --wait
fi
while [[ $1 != -- ]]; do
  loader+=("$1")
  shift
done
shift
# The server needs the prefix's folder, which the first start fills. Where a server already keeps
# the prefix, this one ends at once, with status 2. Neither the server nor the system programs
# keep the caller's output: they write to a log, shown where they fail.
mkdir -p "${WINEPREFIX:-$HOME/.wine}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Fails, showing the log, saying what did not start.
not_started() {
  cat "$log" >&2
  echo "wine.sh: $* did not start" >&2
  exit 1
}
started=0
"$server" --persistent=600 </dev/null >"$log" 2>&1 || started=$?
if ((started == 0)); then
  (for fd in /proc/"$BASHPID"/fd/*; do
    fd=${fd##*/}
    ((fd <= 2)) || eval "exec $fd>&-"
  done
  exec "${loader[@]}" wineboot --init) </dev/null >>"$log" 2>&1 ||
    not_started "the prefix's system programs"
elif ((started != 2)); then
  not_started "the prefix's server (status $started)"
fi
rm -f "$log"
(($# == 0)) || exec "${loader[@]}" "$@"
