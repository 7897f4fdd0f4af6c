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
# Where a server already keeps the prefix, this one ends at once, with status 2.
if "$server" --persistent=600 </dev/null >/dev/null 2>&1; then
  log=$(mktemp)
  if ! (for fd in /proc/"$BASHPID"/fd/*; do
    fd=${fd##*/}
    ((fd <= 2)) || eval "exec $fd>&-"
  done
  exec "${loader[@]}" wineboot --init) </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "wine.sh: the prefix's system programs did not start" >&2
    exit 1
  fi
  rm -f "$log"
fi
(($# == 0)) || exec "${loader[@]}" "$@"
