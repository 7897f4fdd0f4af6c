# shellcheck shell=bash
# What .ci/run uses, sourced from the tree under set -euo pipefail: root (the tree), scratch (a
# folder removed on exit), and the name of the failing step, wherever in the script it failed.
# shellcheck disable=SC2034 # the variables it sets are for the script
root=$PWD
scratch=$(mktemp -d)
step="setup"
trap 'status=$?; chmod -R u+w "$scratch"; rm -rf "$scratch"
  ((status == 0)) || echo "CI FAILED in: $step" >&2' EXIT

# Starts a named step, so a failure says which check broke, and says how long the script has run.
begin() {
  step=$1
  echo
  printf '== %s (at %dm%02ds)\n' "$step" $((SECONDS / 60)) $((SECONDS % 60))
}

# The report as the README shows it, in its first fenced block.
report=$(awk '/^```/ { block++; next } block == 1' "$root/README.md")

# Fails if the output in LOG holds a warning or names a test that did not run. The presets'
# listing of PARIDISPARI_WARNINGS_AS_ERRORS is no warning.
expect_clean_log() {
  if grep -i warning "$1" | grep -v PARIDISPARI_WARNINGS_AS_ERRORS; then
    echo "$1: the lines above are warnings" >&2
    return 1
  fi
  if grep -A20 'tests did not run' "$1"; then
    echo "$1: some tests were skipped" >&2
    return 1
  fi
}

# Runs a command, its output shown and kept in $scratch/log, and fails if that is not clean.
clean_run() {
  "$@" 2>&1 | tee "$scratch/log"
  expect_clean_log "$scratch/log"
}

# Runs COMMAND, its output kept in $scratch/log, and fails, showing it, if it succeeds.
expect_failure() {
  if "$@" >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "this should have failed: $*" >&2
    return 1
  fi
}

# Fails, saying MESSAGE: what was expected, and what was found.
fail() {
  echo "$*" >&2
  return 1
}

# Fails unless FILE and OTHER are the same bytes; where they differ, diffoscope shows how.
expect_same_file() {
  cmp -s "$1" "$2" && return
  echo "$1 and $2 differ:" >&2
  diffoscope --no-progress --text - "$1" "$2" >&2 || true
  return 1
}

# Runs the named workflows side by side, half the cores' number at once (much of one runs on one
# core: configuring, Wine's start), then shows each one's output and fails unless it is clean.
run_workflows() {
  local at_once=$(($(nproc) > 1 ? $(nproc) / 2 : 1)) preset logs=$scratch/workflows
  echo "running ${*}, $at_once at once"
  mkdir -p "$logs"
  # shellcheck disable=SC2016 # the inner shell expands these
  printf '%s\n' "$@" | xargs -P "$at_once" -I{} bash -c \
    'cmake --workflow --preset "$1" >"$2/$1.log" 2>&1 && touch "$2/$1.passed"' _ {} "$logs" ||
    true
  for preset; do
    begin "workflow $preset"
    cat "$logs/$preset.log"
    [[ -e $logs/$preset.passed ]] || fail "workflow $preset failed"
    expect_clean_log "$logs/$preset.log"
  done
}

# Runs the shell command COMMAND in a mount namespace of its own where each PATH named after it is
# hidden: a folder behind an empty folder, a file behind /dev/null, which is no program.
hiding() {
  local command=$1 path mounts=""
  shift
  mkdir -p "$scratch/empty"
  for path; do
    if [[ -d $path ]]; then mounts+="mount --bind '$scratch/empty' '$path'; "
    elif [[ -e $path ]]; then mounts+="mount --bind /dev/null '$path'; "; fi
  done
  unshare --mount bash -euo pipefail -c "$mounts$command"
}

# Runs a shell command as on a machine without GoogleTest: its headers, package and sources hidden.
without_test_libraries() {
  hiding "[[ ! -e /usr/include/gtest/gtest.h ]]; $1" /usr/include/gtest /usr/src/googletest \
    "/usr/lib/$(gcc -print-multiarch)/cmake/GTest"
}

# Copies the files that git tracks into the folder FOLDER, as a copy without git history.
copy_sources() { git ls-files -z | xargs -0 cp --parents -t "$1"; }
