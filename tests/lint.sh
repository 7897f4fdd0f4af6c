#!/usr/bin/env bash
# Checks the form of the files that git tracks in the folder SOURCE_DIR, as CTest runs it:
# `lint.sh CHECK SOURCE_DIR`, where CHECK is format (C and C++ as .clang-format says), columns
# (the build files and scripts, which no formatter covers, within 100 columns) or shell
# (shellcheck's findings). Where a check's tool is missing, or of another version than Debian
# 12's, which formats and warns otherwise, the check says so and exits 77, skipped.
set -euo pipefail
cd "$2"

# Skips the check unless the program TOOL is installed, at the version VERSION if one is named.
needs() {
  local version
  command -v "$1" >/dev/null || { echo "SKIPPED: $1 is not installed"; exit 77; }
  [[ -n ${2:-} ]] || return 0
  version=$("$1" --version 2>/dev/null | grep -o -m1 '[0-9][0-9.]*' || true)
  [[ $version == "$2".* ]] ||
    { echo "SKIPPED: $1 is at ${version:-no version}, not at $2"; exit 77; }
}

needs git
case $1 in
  format)
    needs clang-format 14
    git ls-files -z '*.c' '*.cpp' '*.h' '*.hpp' | xargs -0 -r clang-format --dry-run --Werror
    ;;
  columns)
    # npm writes its lock file's lines as long as they come.
    git ls-files -z '*CMakeLists.txt' '*.cmake' '*.json' '*.js' '*.py' '.ci/*' '*.sh' debian/rules \
      debian/tests ':!:*package-lock.json' |
      xargs -0 -r awk 'length > 100 { print FILENAME ":" FNR ": " length " columns"; long = 1 }
        END { exit long }'
    ;;
  shell)
    needs shellcheck 0.9
    git ls-files -z '*.sh' .ci/run debian/tests/installed-program | xargs -0 -r shellcheck -x
    ;;
  *) echo "no check $1" >&2 && exit 1 ;;
esac
echo "lint $1: passed"
