# What the checks of several kinds of release file share: unpacking and reading a release file,
# its entries and documents, copies of the sources built as a user would, and skipping.
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2164 # run.sh sets name, tree and check, and runs with set -e
# shellcheck disable=SC2016 # the README's backquotes are Markdown's, not the shell's

# Ends the check as skipped (status 77), saying what it lacks and how to get it. In a package-*
# workflow, which cuts a release, every check must run: there it fails instead.
skip() {
  [[ -z ${PARIDISPARI_RELEASING:-} ]] ||
    fail "a release needs this check, which cannot run here: $*"
  echo "SKIPPED: $*"
  exit 77
}

# Fails if COMMAND succeeds, showing what it printed.
expect_failure() {
  if "$@"; then fail "this should have failed: $*"; fi
}

# Fails unless the README's table of release files lists the release file FILE, with its version
# as <version> and the C library's as <glibc-version>, and FILE matches the .sha256 beside it.
expect_published() {
  local row=${1//$VERSION/<version>}
  row=${row//${GLIBC_VERSION:-<glibc-version>}/<glibc-version>}
  grep -F "| \`$(basename "$row")\` |" "$SOURCE_DIR/README.md" ||
    fail "the README's table of release files does not list $(basename "$1")"
  (cd "$(dirname "$1")" && sha256sum -c "$(basename "$1").sha256")
}

# Fails unless the release file PACKAGE is published, as above, and unpacks it into $UNPACKED,
# which must then hold exactly the FILES named.
unpack() {
  local package=$1
  shift
  expect_published "$package"
  rm -rf "$UNPACKED"
  mkdir -p "$UNPACKED"
  if [[ $KIND == deb ]]; then dpkg-deb -x "$package" "$UNPACKED"
  else (cd "$UNPACKED" && cmake -E tar xf "$package"); fi
  diff <(printf '%s\n' "$@" | sort) <(cd "$UNPACKED" && find . -type f | sed 's|^\./||' | sort) ||
    fail "$package: the files above differ from those expected (<) and found (>)"
}

# Prints the SHA-256 of the file FILE.
sha256() { sha256sum <"$1" | cut -d' ' -f1; }

# Prints the report that the program PROGRAM prints, with Windows' CRs left out.
printed_report() {
  "${emulator[@]}" "$1" </dev/null | tr -d '\r'
}

# Fails unless the README README shows, in its first fenced block, the report that PROGRAM prints.
expect_readme_report() {
  diff <(readme_report "$1" | tr -d '\r') <(printed_report "$2") ||
    fail "$1 shows a report (<) other than the one its program prints (>)"
}

# Fails unless the program PROGRAM, run as the tests run it, prints the report, and the README
# README beside it shows that report.
expect_report() {
  cmake -DPROGRAM="$1" -DCASE=report "-DEMULATOR=${EMULATOR//|/;}" \
    "-DWINDOWS=$([[ $KIND == windows ]] && echo ON)" -P "$SOURCE_DIR/tests/run_program.cmake"
  expect_readme_report "$2" "$1"
}

# Fails unless each entry in LISTING (FIELDS names its mode, date and name) is dated DATE, in name
# order, with mode 0755 (folders, the program) or 0644, or else SCRIPTS (the sources' scripts).
expect_normal_entries() {
  local listing=$1 date=$2 fields=$3 scripts=${4:-}
  awk -v date="$date" -v scripts="$scripts" "{ $fields }"'
    { expected = substr(mode, 1, 1) == "d" || name ~ "/bin/." ? "rwxr-xr-x" : "rw-r--r--" }
    substr(mode, 2) != expected && mode != scripts || when != date {
      print "unexpected entry, not " expected " dated " date ": " $0; bad = 1 }
    END { exit bad }' <<<"$listing"
  diff <(awk "{ $fields; print name }" <<<"$listing") \
    <(awk "{ $fields; print name }" <<<"$listing" | LC_ALL=C sort) ||
    fail "the entries above are not in name order"
}

# Fails unless the tar's entries are normal, as above, dated by TIME and owned by 0/0, and a
# .tar.gz's gzip header holds no name and no time; SCRIPTS as above.
expect_normal_tar() {
  local time=$1 header listing
  header=$(od -An -tx1 -j3 -N5 "$FILE" | tr -d ' \n')
  [[ $FILE != *.gz || $header == 0000000000 ]] ||
    fail "$FILE: the gzip header's flags and time are $header, not 0000000000 (no name, no time)"
  listing=$(TZ=UTC0 tar --list --verbose --numeric-owner --full-time -f "$FILE")
  expect_normal_entries "$listing" "$(date -u -d "@$time" '+%F %T')" \
    'mode = $1; when = $4 " " $5; name = $6; if ($2 != "0/0") when = "owner " $2' "${2:-}"
  echo "$FILE: every entry 0/0, dated $(date -u -d "@$time"), in name order"
}

# Fails unless every relative link of the Markdown text DOCUMENT leads to a file beside it.
expect_links_inside() {
  local target
  while IFS= read -r target; do
    [[ $target == *://* || $target == '#'* ]] && continue
    [[ -f $(dirname "$1")/$target ]] || fail "$1 links $target, not beside it"
    echo "$(basename "$1") links $target, which is beside it"
  done < <(grep -o '](\([^)]*\))' "$1" | sed 's/^](//; s/)$//')
}

# Fails unless README says HOW to run the program before its first build command, and never
# says OTHER.
expect_run_first() {
  sed -n '/^    /q; p' "$1" | grep -F -- "$2" || fail "$1 does not say before its first command: $2"
  expect_failure grep -F -- "$3" "$1"
}

# Ends the check, skipped, where this user cannot hide files in a user and mount namespace of its
# own.
skip_unless_hiding() {
  unshare --user --map-root-user --mount true 2>/dev/null ||
    skip "this user cannot hide files in a user and mount namespace of its own (unshare --user" \
      "--mount): the machine must allow unprivileged user namespaces (on Debian's kernels," \
      "sysctl kernel.unprivileged_userns_clone=1), or the checks run as root"
}

# Ends the check, skipped, where the test run whose output is in the file LOG, RUN, skipped tests,
# and names them: a test that did not run there was not tried so.
skip_where_tests_skipped() {
  ! grep -q 'tests did not run' "$1" ||
    skip "$2 ran all but these, which say why in $1:" \
      "$(sed -n '/tests did not run/,$p' "$1" | grep -o '[0-9]* - [^ ]* (Skipped)')"
}

# Runs the shell command COMMAND where each path of the array hide is hidden, in a user and mount
# namespace of its own: a folder behind an empty one, a file behind /dev/null, which is no program.
hiding() {
  mkdir -p "$BUILD_DIR/release-check/empty"
  unshare --user --map-root-user --mount bash -euo pipefail -c 'empty=$1 command=$2
    shift 2
    for path; do
      if [[ -d $path ]]; then mount --bind "$empty" "$path"
      elif [[ -e $path ]]; then mount --bind /dev/null "$path"; fi
    done
    bash -c "$command"' _ "$BUILD_DIR/release-check/empty" "$1" "${hide[@]}"
}

# Prints what GoogleTest installs, one path a line, to hide as on a machine without it: its
# headers, its sources and its CMake package, for this build's native compiler.
gtest_files() {
  printf '%s\n' /usr/include/gtest /usr/src/googletest \
    "/usr/lib/$("$CXX_COMPILER" -print-multiarch)/cmake/GTest"
}

# Copies the sources as the checkout holds them, the files that git tracks, into the folder FOLDER.
copy_sources() {
  mkdir -p "$1"
  (cd "$SOURCE_DIR" && "$GIT" ls-files -z | xargs -0 cp --parents -t "$1")
}

# Commits every file of the folder FOLDER, a new git repository, as the user NAME.
commit_all() {
  "$GIT" -C "$1" init --quiet
  "$GIT" -C "$1" add .
  "$GIT" -C "$1" -c user.name="$2" -c user.email="$2@example.org" commit --quiet -m "$2"
}

# Starts a check of copies of the sources in the empty folder $work. Configured as the README
# says, a copy is dated by debian/changelog and takes this build's compiler, and git sees no
# repository above it, as if it stood alone.
start_copies() {
  unset SOURCE_DATE_EPOCH
  export CXX=$CXX_COMPILER GIT_CEILING_DIRECTORIES=$BUILD_DIR/release-check
  work=$BUILD_DIR/release-check/$check
  rm -rf "$work"
}

# Fails unless the README's run command, run in the current folder by RUNNER (its words before
# the command), prints the report last.
expect_readme_run() {
  clean_run run.log "$@" "$(readme_command "$SOURCE_DIR/README.md" 1)"
  expect_report_last "$SOURCE_DIR/README.md" run.log
}

# Fails unless the build folder BUILD packs this archive and its bill of materials, byte for byte,
# packed by RUNNER (its words before the command), if any.
expect_packs_archive() {
  local published
  clean_run "$1.log" "${@:2}" cmake --build "$1" --target release_archive
  for published in "$FILE"{,.cdx.json}; do
    expect_same_file "$1/${published##*/}" "$published"
  done
}

# Fails unless, without the emulator's program, the program alone builds, and configuring the tests
# stops, naming it and its package; the copy's build is left in $work/build.
expect_builds_without_emulator() {
  skip_unless_hiding
  start_copies
  copy_sources "$work"
  cd "$work"
  hide=("$EMULATED_BY")
  clean_run program.log hiding "cmake -S . -B build -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN && cmake --build build --target paridispari"
  ! hiding "cmake -S . -B build-tests -DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN" >tests.log 2>&1 ||
    fail "the tests were configured without ${hide[0]}"
  # CMake folds the message's lines.
  tr -s '\n ' '  ' <tests.log | grep -Eo 'run under [^ ]+ \(Debian: [^)]*\), which is not' ||
    fail "configuring the tests without ${hide[0]} did not name it and its package: \
$(cat tests.log)"
}

# Prints the version of the Debian package PACKAGE, by default the host's C library, libc6-dev,
# whose version every Linux program's C library and the C library's source release must have.
package_version() {
  # shellcheck disable=SC2016 # dpkg-query's own format
  dpkg-query -W -f '${Version}' "${1:-libc6-dev:$(dpkg --print-architecture)}"
}

# Makes node find the bills of materials' own readers, which tests/bill_of_materials/package.json
# pins: those on NODE_PATH, or else those that npm installs from its lock file into the build,
# once for all of the build's checks. Ends the check, skipped, where neither can be had.
find_bill_of_materials_readers() {
  local pinned=$SOURCE_DIR/tests/bill_of_materials readers=$BUILD_DIR/bill_of_materials_readers
  command -v node >/dev/null ||
    skip "no node (Node.js 20.18 or newer) to run the bills of materials' own readers"
  if [[ -z ${NODE_PATH:-} && -d $readers/node_modules ]]; then
    export NODE_PATH=$readers/node_modules
  fi
  node "$pinned/validate.js" >/dev/null && return
  command -v npm >/dev/null ||
    skip "the bills of materials' readers are not installed, and no npm (Debian: npm) is there" \
      "to install them: cp $pinned/package{,-lock}.json <folder> && npm ci --prefix <folder>," \
      "then NODE_PATH=<folder>/node_modules"
  mkdir -p "$readers"
  (
    flock 9
    [[ -d $readers/node_modules ]] && exit
    cp "$pinned"/package{,-lock}.json "$readers"
    npm ci --prefix "$readers" --ignore-scripts --no-audit --no-fund
  ) 9>"$readers.lock"
  export NODE_PATH=$readers/node_modules
}

# Fails unless the bill of materials BOM validates with CycloneDX's own validator, and its
# licences and purls parse with the pinned parsers.
expect_valid_bill_of_materials() {
  find_bill_of_materials_readers
  node "$SOURCE_DIR/tests/bill_of_materials/validate.js" "$1"
}
