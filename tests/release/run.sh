#!/usr/bin/env bash
# Runs one check of one release file as a user meets it. CTest runs it as `run.sh CHECK` in the
# build that made the file, with KIND naming the kind of release file, whose checks
# tests/release/KIND.sh defines as check_CHECK, those that read its documents
# tests/release/KIND.py, and with what the build knows of the file in the environment, as
# cmake/release.cmake passes it:
#   KIND       linux, windows, source, glibc or deb
#   FILE       the release file; for deb, the folder that the .deb lands in
#   UNPACKED   where the first check, contents, unpacks it for the others
#   SOURCE_DIR, BUILD_DIR, VERSION (project()'s), EPOCH (the release's date)
#   PROCESSOR  CMAKE_SYSTEM_PROCESSOR; MAP, the linker's map of the program
#   GLIBC_VERSION  the version of glibc-source installed
#   NM, OBJDUMP, READELF, STRIP, ARCHIVER, CXX_COMPILER, CXX_FLAGS, GIT  the build's tools
#   TOOLCHAIN  the toolchain file, relative to the sources
#   EMULATOR   what runs the build's programs, its words joined by |; EMULATED_BY, its program;
#              EMULATOR_MISSING, what a cross build lacks to run them, if anything
#   PARIDISPARI_RELEASING  set by the package-* workflows: a check that cannot run here fails
# shellcheck disable=SC2016 # the README's backquotes are Markdown's, not the shell's
set -euo pipefail
check=$1
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/helpers.sh
source "$here/../helpers.sh"
# shellcheck source=tests/release/files.sh
source "$here/files.sh"

# Runs the checks' reader's COMMAND: reader map-files MAP, and so on (tests/release/reader).
reader() {
  local python
  python=$(checks_python)
  "$python" -B -E -s "$here/reader" "$@"
}
# shellcheck source=/dev/null # one of the kinds' files
source "$here/$KIND.sh"

# The release file's name without its format, and the folder that it unpacks into.
name=$(basename "$FILE")
name=${name%.tar.gz}
name=${name%.zip}
name=${name%.tar}
name=${name%-source}
# shellcheck disable=SC2034 # the kinds' checks read it
tree=$UNPACKED/$name
# man's seccomp sandbox refuses what a library preloaded into it asks for, as libfaketime does
# under reprotest, and then shows no page.
export MAN_DISABLE_SECCOMP=1
# The builds that a check makes of copies of the sources read the build's unpacked glibc and GCC
# sources for their bills of materials, not each a copy of its own.
export PARIDISPARI_SOURCES_CACHE=${PARIDISPARI_SOURCES_CACHE:-$BUILD_DIR/linked_sources}

# The emulator's words, which may hold blanks.
# shellcheck disable=SC2034 # the kinds' checks read it
IFS='|' read -ra emulator <<<"$EMULATOR"

[[ -z $EMULATOR_MISSING ]] || skip "the checks run the program under $EMULATOR_MISSING"
# The checks that read documents, in tests/release/KIND.py, are Python's, and so is their
# reading of what the program holds, which the shell's checks ask for by a command.
if grep -q "^def check_$check()" "$here/$KIND.py" 2>/dev/null; then
  python=$(checks_python)
  exec "$python" -B -E -s "$here/run.py" "$check"
fi
declare -F "check_$check" >/dev/null || fail "$here/$KIND.sh defines no check $check"
"check_$check"
echo "$KIND $check: passed"
