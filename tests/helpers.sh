# Shell helpers that CI (.ci/run) and the release checks (tests/release/) share, sourced by both
# from the top of the sources, in scripts that run with `set -euo pipefail`.
# shellcheck shell=bash

# Fails, saying what was expected and what was found.
fail() {
  echo "$*" >&2
  exit 1
}

# Fails if the output in the file LOG holds a warning. The presets' listing of
# PARIDISPARI_WARNINGS_AS_ERRORS is no warning.
expect_no_warning() {
  ! grep -i warning "$1" | grep -v PARIDISPARI_WARNINGS_AS_ERRORS ||
    fail "$1: the lines above are warnings"
}

# Runs COMMAND, its output shown and kept in the file LOG, and fails where it fails or warns.
clean_run() {
  local log=$1
  shift
  "$@" 2>&1 | tee "$log" || fail "this failed: $*"
  expect_no_warning "$log"
}

# Fails unless the file FILE is the same bytes as the file OTHER; where they differ, diffoscope
# (Debian: diffoscope-minimal) shows how, where it is installed.
expect_same_file() {
  cmp -s "$1" "$2" && return
  if command -v diffoscope >/dev/null; then
    diffoscope --no-progress --text - "$1" "$2" >&2 || true
  fi
  fail "$1 is not the same bytes as $2"
}

# Prints the README README's command of the number NUMBER, from its indented lines: 1 builds and
# runs the program, 2 builds and runs its tests.
readme_command() { grep -m"$2" '^    ' "$1" | sed -n "$2s/^    //p"; }

# Prints the report that the README README shows, in its first fenced block.
readme_report() {
  awk '/^```/ { block++; next } block == 1' "$1"
}

# Fails unless the output in the file LOG ends with the report that the README README shows.
expect_report_last() {
  local report
  report=$(readme_report "$1")
  diff <(echo "$report") <(tail -n "$(wc -l <<<"$report")" "$2") ||
    fail "$2 ended with (>), not with the report (<) that $1 shows"
}

# Prints the commands that the guide GUIDE gives the script READER: the lines indented deeper
# than the line "<!-- READER reads the commands below -->" that come after it, one a line.
guide_commands() {
  awk -v marker="<!-- $2 reads the commands below -->" '
    !found { if (index($0, marker)) { found = 1; match($0, /^ */); deeper = RLENGTH + 4 }; next }
    NF == 0 { next }
    { match($0, /^ */); if (RLENGTH < deeper) exit; sub(/^ +/, ""); print }' "$1"
}

# Prints the first Python 3 that imports what the readers of the release files' facts and their
# checks use, as cmake/python_imports.py tells: the python3 on the PATH, else Debian's own; fails,
# naming the Debian packages that Debian's lacks, where none does.
checks_python() {
  local python missing=python3 imports
  imports=$(dirname "${BASH_SOURCE[0]}")/../cmake/python_imports.py
  for python in "$(command -v python3 || true)" /usr/bin/python3; do
    [[ -x $python ]] || continue
    if missing=$("$python" -B -E -s "$imports" 2>&1); then
      echo "$python"
      return
    fi
  done
  fail "the release files' facts are read with Python 3 and Debian's modules, which no" \
    "Python here imports (Debian: ${missing//$'\n'/, })"
}
