# shellcheck shell=bash
# What the CI scripts share, sourced from the tree under set -euo pipefail: root (the tree), scratch
# (a folder removed on exit), and the name of the failing step, wherever in the script it failed.
# shellcheck disable=SC2034 # the variables it sets are for the scripts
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

# Fails unless PROGRAM, run as the end-to-end tests do, prints exactly the report; further
# arguments go to the check (-DEMULATOR=..., -DWINDOWS=ON).
expect_report_from() {
  local program=$1
  shift
  (cd "$scratch" &&
    cmake -DPROGRAM="$program" -DCASE=report "$@" -P "$root/tests/run_program.cmake")
}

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

# Runs the named workflows of the tree here side by side, half the cores' number at once (much of
# one runs on one core: configuring, Wine's start), then shows each one's output, kept in
# build/workflows for the scripts that read what they made, and fails unless it is clean.
run_workflows() {
  local at_once=$(($(nproc) > 1 ? $(nproc) / 2 : 1)) preset workflow_logs=$PWD/build/workflows
  echo "running ${*}, $at_once at once"
  mkdir -p "$workflow_logs"
  # shellcheck disable=SC2016 # the inner shell expands these
  printf '%s\n' "$@" | xargs -P "$at_once" -I{} bash -c \
    'cmake --workflow --preset "$1" >"$2/$1.log" 2>&1 && touch "$2/$1.passed"' \
    _ {} "$workflow_logs" || true
  for preset; do
    begin "workflow $preset"
    cat "$workflow_logs/$preset.log"
    [[ -e $workflow_logs/$preset.passed ]] || fail "workflow $preset failed"
    expect_clean_log "$workflow_logs/$preset.log"
  done
}

# The workflows that make the release files, as the presets name them.
mapfile -t package_workflows < <(cmake --list-presets=workflow | grep -o '"package-[^"]*"' |
  tr -d '"')

# Prints the value of the cache entry NAME of the build folder BUILD.
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# Sets release_files to the files that the package-* workflows made in the tree TREE, relative to
# it, as their logs name them: in the build folder that their configure step wrote, each file
# that their last step checksummed. A file that two workflows make, as the Debian package's packs
# the source release that it is built from, is listed once and must be the same bytes in both.
# release_workflow maps each file to the workflow that made it; project and version are the
# project's, and source_release is the file among them that holds the sources.
find_release_files() {
  local tree=$1 workflow log folder name
  release_files=()
  declare -gA release_workflow=()
  declare -A made=()
  for workflow in "${package_workflows[@]}"; do
    log=$tree/build/workflows/$workflow.log
    folder=$(sed -n 's/^-- Build files have been written to: //p' "$log" | head -n1)
    folder=${folder#"$tree/"}
    while IFS= read -r name; do
      if [[ -n ${made[$name]:-} ]]; then
        expect_same_file "$tree/${made[$name]}" "$tree/$folder/$name"
      else
        made[$name]=$folder/$name
        release_files+=("$folder/$name")
        release_workflow[$folder/$name]=$workflow
      fi
    done < <(awk '/^Executing workflow step / { last = $4 == $6 + 0 }
      last && /^-- .*: sha256 [0-9a-f]+$/ { sub(/^-- /, ""); sub(/: sha256 .*/, ""); print }' \
      "$log")
  done
  ((${#release_files[@]} == ${#package_workflows[@]})) ||
    fail "expected a release file from each of the ${#package_workflows[@]} package workflows," \
      "found ${release_files[*]}"
  project=$(cached "$tree/${release_files[0]%/*}" CMAKE_PROJECT_NAME)
  version=$(cached "$tree/${release_files[0]%/*}" CMAKE_PROJECT_VERSION)
  source_release=$(printf '%s\n' "${release_files[@]}" | grep -x ".*/$project-$version\.tar\.gz") ||
    fail "expected a source release $project-$version.tar.gz among ${release_files[*]}"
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
