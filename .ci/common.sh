# What the CI scripts share; sourced after they set root (the tree) and scratch (a folder of
# their own that they remove).

step="setup"
trap 'echo "CI FAILED in: $step" >&2' ERR

# Starts a named step, so a failure says which check broke.
begin() {
  step=$1
  echo
  echo "== $step"
}

# The report as the README shows it, in its first fenced block.
report=$(awk '/^```/ { block++; next } block == 1' "$root/README.md")

# Runs PROGRAM once as the end-to-end tests do, and fails unless it prints exactly the report;
# further arguments go to the check (-DEMULATOR=..., -DWINDOWS=ON).
expect_report_from() {
  local program=$1
  shift
  (cd "$scratch" &&
    cmake -DPROGRAM="$program" -DCASE=report "$@" -P "$root/tests/run_program.cmake")
}

# Prints the version that project() gives, as a configured build folder records it.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
