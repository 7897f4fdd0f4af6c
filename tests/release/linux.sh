# The checks of a Linux archive, paridispari-<version>-Linux-<processor>.tar.gz. run.sh runs
# check_CHECK with what the build knows of the archive: FILE, UNPACKED, SOURCE_DIR, BUILD_DIR,
# VERSION, EPOCH, PROCESSOR, MAP, GLIBC_VERSION, the tools READELF, STRIP, ARCHIVER,
# CXX_COMPILER, CXX_FLAGS and GIT, TOOLCHAIN and EMULATOR. A check is declared as a test where
# the build meets each condition that its line names after "when:": git (the sources are a git
# checkout), native (the build is not a cross build), emulator (a cross build with its emulator).
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2164 # run.sh sets name, tree and check, and runs with set -e
# shellcheck disable=SC2016 # the README's backquotes are Markdown's, not the shell's

# Runs the relinking commands of the archive's glibc.txt, as they stand, in the folder WORK, which
# holds the sources as the unpacked source release, with the C library's folder FOLDER, which
# holds a copy of what the program took from the installed one, laid out as the notice says, and
# changed by the command CHANGE, if any, given that folder. Fails unless the relinked program's
# map names that folder for every glibc file that the link took, its libc.a and start files among
# them. Run again in the same WORK, the commands build in the same folder as before.
relink_in() {
  local work=$1 folder=$2 files path map taken
  files=$(relink_files "$folder")
  if [[ ! -e $work/paridispari-$VERSION ]]; then
    mkdir -p "$work" "$files"
    ln -s "$SOURCE_DIR" "$work/paridispari-$VERSION"
    reader glibc-files "$MAP" | xargs -d '\n' cp -t "$files"
    # A linker script names its archives without a folder, so that the link finds them beside it.
    if grep -q 'GNU ld script' "$files/libm.a"; then sed -i 's|/[^ ]*/||g' "$files/libm.a"; fi
  fi
  [[ -z ${3:-} ]] || "${@:3}" "$files"
  relink_commands "$work" "$folder" ||
    fail "the commands of the notice failed, run in $work with the folder $folder"
  map=$work/build/paridispari-Release.map
  path=$(reader glibc-files "$map")
  [[ -z $path ]] || fail "$map: the relinked program took from the installed C library: $path"
  taken=$(reader map-files "$map")
  for path in libc.a crt1.o crti.o crtn.o; do
    grep -Fx "$(realpath "$files/$path")" <<<"$taken" ||
      fail "$map: the relinked program took no $path from $files"
  done
  echo "$map: every glibc file from $files"
}

# Prints the folder in the C library's folder FOLDER where the notice says to put its files.
relink_files() {
  local subfolder
  subfolder=$(sed -n 's/.* in the subfolder \([^ ]*\) of one folder, .*/\1/p' "$notice")
  echo "$1/${subfolder:-.}"
}

# Runs the notice's commands in the folder WORK with the C library's folder FOLDER, their output
# shown and kept in WORK/relink.log.
relink_commands() {
  local commands
  commands=$(sed -n 's/^    //p' "$notice")
  [[ $commands == *"<folder>"* ]] || fail "$notice gives no commands that name <folder>"
  (cd "$1" && bash -euo pipefail -c "${commands//<folder>/$2}") 2>&1 | tee "$1/relink.log"
}

# Replaces strerror in the libc.a of the folder FOLDER with one that returns TEXT.
replace_strerror() {
  printf 'char *strerror(int error) { (void)error; return (char *)"%s"; }\n' "$1" \
    >"$UNPACKED/strerror.c"
  # shellcheck disable=SC2086 # the compiler's flags, one a word
  "$CXX_COMPILER" $CXX_FLAGS -x c -O2 -c "$UNPACKED/strerror.c" -o "$UNPACKED/strerror.o"
  "$ARCHIVER" r "$2/libc.a" "$UNPACKED/strerror.o"
}

# Fails unless the program relinked in the folder WORK says TEXT where it cannot write.
expect_strerror() {
  expect_failure "${emulator[@]}" "$1/build/paridispari" >/dev/full 2>"$1/errors"
  grep -x "paridispari: .*: $2" "$1/errors" ||
    fail "relinked with a strerror that says '$2', the program said: $(cat "$1/errors")"
}

# Fails unless glibc-source, as installed at the version GLIBC_VERSION, is Debian's patched
# tree, as the notice says: its tarball holds every patch of its series applied, so that each
# comes off again, last first.
expect_patched_glibc_source() {
  local patches=/usr/src/glibc/debian/patches tree=$UNPACKED/patched series patch
  local upstream=glibc-${GLIBC_VERSION%%-*}
  local said="Debian's patched source tree of glibc, packed with Debian's patches already applied,"
  said+=" and its debian/ folder, as Debian's package glibc-source $GLIBC_VERSION installs them."
  tr -s ' \n' '  ' <"$notice" | grep -qF "$said" || fail "$notice does not say: $said"
  [[ $(package_version glibc-source) == "$GLIBC_VERSION" ]] ||
    fail "glibc-source is at $(package_version glibc-source), not at $GLIBC_VERSION"
  mapfile -t series < <(grep -v '^ *#' "$patches/series" | awk 'NF { print $1 }')
  rm -rf "$tree"
  mkdir -p "$tree"
  # Only the files that the patches touch.
  for patch in "${series[@]}"; do
    sed -n 's|^+++ [^/]*/\([^ \t]*\).*|\1|p' "$patches/$patch"
  done | grep -vx 'dev/null' | sort -u | sed "s|^|$upstream/|" |
    { tar -xJf "/usr/src/glibc/$upstream.tar.xz" -C "$tree" -T - 2>/dev/null || true; }
  for ((patch = ${#series[@]} - 1; patch >= 0; patch--)); do
    patch -d "$tree/$upstream" -R -p1 -s -f --no-backup-if-mismatch \
      <"$patches/${series[patch]}" >/dev/null ||
      fail "/usr/src/glibc holds ${series[patch]} unapplied: it is not Debian's patched tree"
  done
  echo "glibc-source $GLIBC_VERSION: its tree holds all ${#series[@]} patches of its series"
}

# Fails unless the manual page PAGE shows the version in its footer, dated by the release in UTC.
expect_versioned_page() {
  local footer found
  footer="paridispari $VERSION $(date -u -d "@$EPOCH" +%F)"
  found=$(MANWIDTH=80 man -l "$1" | tail -n1)
  grep "^${footer// / *} " <<<"$found" || fail "$1: expected the footer $footer, found: $found"
}

check_contents() {
  local docs=$name/share/doc/paridispari notes listed
  listed=$(reader notices "$FILE" "$MAP")
  mapfile -t notes <<<"$listed"
  notes=("${notes[@]/#/$docs/}")
  # A program that holds glibc says where its source is and how to relink it.
  [[ ${notes[*]} != */libc6-dev* ]] || notes+=("$docs/third-party/glibc.txt")
  unpack "$FILE" "$name/bin/paridispari" "$name/share/man/man1/paridispari.1" \
    "$docs/"{README.md,LICENSE,CHANGELOG.md} "${notes[@]}"
}

check_entries() { expect_normal_tar "$EPOCH"; }

check_report() {
  expect_report "$tree/bin/paridispari" "$tree/share/doc/paridispari/README.md"
}

# The program: static, stripped, for this processor, and hardened as the changelog says: the
# stack protector (i386 calls its handler through a local stub), stack clash protection and
# fortify 3 in its own code, RELRO and a stack that is not executable in the program.
check_program() {
  local program=$tree/bin/paridispari machine description part command object libc
  case $PROCESSOR in
    x86_64) machine=x86-64 ;;
    i?86) machine="Intel 80386" ;;
    aarch64) machine="ARM aarch64" ;;
    *) fail "no description of $PROCESSOR programs by file is known here" ;;
  esac
  description=$(file -b "$program")
  for part in "^ELF " ", $machine, " "statically linked" ", stripped$"; do
    [[ $description =~ $part ]] || fail "$program: expected '$part' in what file says: $description"
  done
  # The program's own code as this build compiled it: the command, and the object it wrote.
  command=$(jq -er '.[] | select(.file | endswith("/src/main.cpp")) | .command' \
    "$BUILD_DIR/compile_commands.json") ||
    fail "$BUILD_DIR/compile_commands.json has no command for src/main.cpp"
  object=${command##* -o }
  object=$BUILD_DIR/${object%% *}
  for flag in -D_FORTIFY_SOURCE=3 -fstack-clash-protection -fstack-protector-strong; do
    [[ $command == *" $flag "* ]] || fail "main.cpp was compiled without $flag: $command"
  done
  "$READELF" -sW "$object" | grep -E ' UND __stack_chk_fail(_local)?$' ||
    fail "$object calls no stack protector"
  [[ $("$READELF" -lW "$program" | grep -cE ' GNU_RELRO | GNU_STACK .* RW +0x') == 2 ]] ||
    fail "$program: expected a GNU_RELRO segment and a stack that is not executable"
  # Its C library is Debian's own, at the version of the host's, for every processor.
  libc=$(reader libc-package "$MAP")
  [[ $(package_version "$libc") == "$(package_version)" ]] ||
    fail "$program: expected the C library at libc6-dev's version, $(package_version), found" \
      "$libc at $(package_version "$libc")"
}

check_documents() {
  local docs=$tree/share/doc/paridispari readme document notice glibc libc named
  readme=$docs/README.md
  cmp <(grep -v '^- Windows: ' "$SOURCE_DIR/README.md") "$readme" ||
    fail "$readme is not the README without its Windows line"
  expect_links_inside "$readme"
  expect_run_first "$readme" '- Linux: `bin/paridispari`' '- Windows: '
  for document in LICENSE CHANGELOG.md; do
    cmp "$SOURCE_DIR/$document" "$docs/$document"
  done
  reader expect-notices "$FILE" "$MAP" "$docs/third-party"
  glibc=glibc-$(package_version)-source.tar
  notice=$docs/third-party/glibc.txt
  [[ ! -e $notice ]] || grep -F "$glibc" "$notice" ||
    fail "$notice does not name its source, $glibc"
  # Every package and version that it names: the C library's package, as linked, and the
  # version of glibc-source.
  if [[ -e $notice ]]; then
    libc=$(reader libc-package "$MAP")
    # As dpkg takes it on a machine with several architectures: libc6-dev:amd64, say.
    diff <(echo "$libc") <(grep -oE 'libc6-dev[a-z0-9:-]* [0-9]' "$notice" | cut -d' ' -f1 |
      sort -u) || fail "$notice: expected to name the package linked (<), found those (>)"
    diff <(echo "$GLIBC_VERSION") <(grep -oE '[0-9]+\.[0-9]+-[0-9]([^ ]*[0-9a-z])?' "$notice" |
      sed 's/-source\.tar$//' | sort -u) ||
      fail "$notice: expected to name glibc-source's version (<), found those (>)"
    # Each licence of what the program holds of glibc, by the checks' own reading of its parts'
    # sources, with where the archive holds its text.
    diff <(reader glibc-licences "$FILE" "$MAP") <(grep '^  [^ :]*: ' "$notice") ||
      fail "$notice: expected to name the licences of the glibc parts that the program holds" \
        "(<), found those (>)"
    # The C library's copyright file beside it, and the program's own source release and its
    # folder, by their names.
    tr -s '\n ' '  ' <"$notice" | grep -qF "as ${libc%%:*}/copyright beside this file says" ||
      fail "$notice does not say: as ${libc%%:*}/copyright beside this file says"
    diff <(echo "paridispari-$VERSION") <(grep -oE 'paridispari-[0-9][0-9.]*[0-9]' "$notice" |
      sort -u) || fail "$notice: expected to name the program's version (<), found those (>)"
  fi
  # The files that it says are beside it are: those it names in its text, and each licence's.
  for named in $({ grep -o '[^ ]*/copyright\|common-licenses/[^ ]*' "$notice"
    sed -n 's/^  [^ :]*: \(.*\)$/\1/p' "$notice"; } 2>/dev/null || true); do
    [[ -f ${notice%/*}/$named ]] || fail "$notice names $named, which is not beside it"
  done
}

# The page: versioned and dated, clean for groff, named for whatis as lexgrog reads it, within
# 80 columns, and showing the report as the program prints it.
check_manual_page() {
  local page=$tree/share/man/man1/paridispari.1 line
  expect_versioned_page "$page"
  expect_failure grep . <(groff -man -ww -z "$page" 2>&1)
  lexgrog "$page" | grep '"paridispari - ' || fail "$page: whatis would not read its NAME section"
  expect_failure grep -E '^.{81}' <(MANWIDTH=80 man -l "$page")
  while IFS= read -r line; do
    grep -m1 -xF "$line" <(MANWIDTH=80 man -l "$page" | sed 's/^ *//') ||
      fail "$page does not show the line that the program prints: $line"
  done < <(printed_report "$tree/bin/paridispari")
}

check_cyclonedx() { expect_valid_bill_of_materials "$FILE.cdx.json"; }

# The notice's commands relink the program: against unmodified copies of the C library it is the
# shipped one once stripped; after a change to the folder, run again, they relink it, and it shows
# the change, each time; and where the folder lacks a start file, configuring stops, naming it.
# What the notice says of glibc's source is what glibc-source installs.
check_relink() {
  local relink=$UNPACKED/relink incomplete=$UNPACKED/relink-incomplete files
  notice=$tree/share/doc/paridispari/third-party/glibc.txt
  relink_in "$relink" "$relink/glibc"
  "$STRIP" -o "$relink/stripped" "$relink/build/paridispari"
  cmp "$relink/stripped" "$tree/bin/paridispari" ||
    fail "relinked against the same C library and stripped, the program is not the shipped one"
  relink_in "$relink" "$relink/glibc" replace_strerror "strerror replaced"
  expect_strerror "$relink" "strerror replaced"
  relink_in "$relink" "$relink/glibc" replace_strerror "strerror replaced again"
  expect_strerror "$relink" "strerror replaced again"
  rm -rf "$incomplete"
  files=$(relink_files "$incomplete/glibc")
  mkdir -p "$files"
  cp -R "$(relink_files "$relink/glibc")"/. "$files"
  rm "$files/crt1.o"
  ln -s "$SOURCE_DIR" "$incomplete/paridispari-$VERSION"
  ! relink_commands "$incomplete" "$incomplete/glibc" >/dev/null ||
    fail "the notice's commands relinked the program with a folder that holds no crt1.o"
  tr -s '\n ' '  ' <"$incomplete/relink.log" | grep -F "It lacks crt1.o." ||
    fail "configuring with a folder that holds no crt1.o did not name it: \
$(cat "$incomplete/relink.log")"
  expect_patched_glibc_source
}

# A copy of the sources, as the README's commands take it.
check_copy() { # when: git, native
  start_copies
  copy_sources "$work"
  cd "$work"
  expect_readme_run bash -c
  expect_packs_archive build
}

# A git checkout, on a machine where git is not installed: git is hidden from the commands.
check_clone_without_git() { # when: git, native
  skip_unless_hiding
  hide=("$(command -v "$GIT")")
  expect_failure hiding "$GIT --version" 2>/dev/null
  start_copies
  copy_sources "$work"
  commit_all "$work" copy
  cd "$work"
  expect_readme_run hiding
  expect_packs_archive build
}

# Inside another project's git repository.
check_vendored() { # when: git, native
  start_copies
  copy_sources "$work/vendor"
  commit_all "$work" host
  cd "$work/vendor"
  expect_readme_run bash -c
  expect_packs_archive build
}

check_build_type_case() { # when: git, native
  local build_type
  start_copies
  for build_type in release RELEASE; do
    clean_run "$work-$build_type.log" cmake -S "$SOURCE_DIR" -B "$work/$build_type" \
      -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=$build_type
    expect_packs_archive "$work/$build_type"
  done
}

# The README's commands, with a generator that builds each configuration in a folder of its own.
# It packs and installs Release, whatever was built last.
check_multi_config() { # when: git, native
  command -v ninja >/dev/null || skip "no ninja (Debian: ninja-build) for Ninja Multi-Config"
  start_copies
  copy_sources "$work"
  cd "$work"
  export CMAKE_GENERATOR="Ninja Multi-Config"
  expect_readme_run bash -c
  clean_run test.log bash -c "$(readme_command "$SOURCE_DIR/README.md" 2)"
  grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja Multi-Config' build/CMakeCache.txt ||
    fail "$work/build was not configured with Ninja Multi-Config"
  clean_run debug.log cmake --build build --config Debug --target paridispari
  expect_packs_archive build
  expect_failure cmake --build build --config Debug --target release_archive >debug.log 2>&1
  grep -q 'holds the Release program' debug.log ||
    fail "packing Debug did not say why it refused: $(cat debug.log)"
  cmake --install build --config Release --prefix "$work/prefix" >/dev/null
  cmp "$work/prefix/bin/paridispari" build/Release/paridispari ||
    fail "cmake --install --config Release did not install the Release program"
  expect_failure cmp -s build/Debug/paridispari build/Release/paridispari
  skip_where_tests_skipped test.log "with Ninja Multi-Config, the README's test command"
}

# The README's commands on a machine without dpkg-dev, GoogleTest and Google Benchmark: the run
# command prints the report, with the page dated by CHANGELOG.md's entry for the version, and
# release_archive stops, naming dpkg-dev; the test command stops, naming GoogleTest's package, and
# passes once it is installed.
check_without_dpkg_dev() { # when: git, native
  local test_command day
  skip_unless_hiding
  start_copies
  copy_sources "$work"
  cd "$work"
  test_command=$(readme_command "$SOURCE_DIR/README.md" 2)
  # shellcheck disable=SC2034 # hiding reads it
  mapfile -t hide < <(gtest_files)
  hide+=(/usr/include/benchmark "/usr/lib/$("$CXX_COMPILER" -print-multiarch)/cmake/benchmark"
    "$(command -v dpkg-parsechangelog)")
  expect_readme_run hiding
  day=$(sed -n 's/^## [0-9.]* - \([0-9-]*\)$/\1/p' CHANGELOG.md | head -n1)
  grep -qF "Release date: $day, the day of CHANGELOG.md's entry" run.log ||
    fail "configuring without dpkg-dev did not say that CHANGELOG.md dates the page, $day"
  head -n1 build/paridispari.1 | grep -qF "\"$day\"" ||
    fail "the page built without dpkg-dev is not dated $day"
  ! hiding "cmake --build build --target release_archive" >archive.log 2>&1 ||
    fail "release_archive was made without dpkg-dev"
  grep -qF 'No release: dpkg-parsechangelog (Debian: dpkg-dev)' archive.log ||
    fail "release_archive did not stop, naming dpkg-dev: $(cat archive.log)"
  ! hiding "$test_command" >test.log 2>&1 || fail "the test command passed without GoogleTest"
  grep -qF libgtest-dev test.log ||
    fail "the test command without GoogleTest did not name libgtest-dev: $(cat test.log)"
  hide=("${hide[-1]}")
  clean_run test.log hiding "$test_command"
  skip_where_tests_skipped test.log "without dpkg-dev, the README's test command"
}

# The sources, read-only in a path with a space, configured, built, tested and packed under umask
# 027 by another user, nobody, where this one is root (as in CI), or else by this one: the same
# archive, whose own checks pass there too. Whatever the caller's umask, the copy and the
# bills of materials' readers are readable by all.
check_another_user() { # when: git, native
  local runner=(bash -c 'umask 027 && "$@"' _) build sources
  start_copies
  work=$(mktemp -d)
  trap 'chmod -R u+w "$work" && rm -rf "$work"' EXIT
  chmod 755 "$work"
  sources="$work/read-only sources"
  copy_sources "$sources"
  chmod -R a+rX,a-w "$sources"
  find_bill_of_materials_readers
  cp -R "${NODE_PATH%%:*}" "$work/readers"
  chmod -R a+rX "$work/readers"
  export NODE_PATH=$work/readers
  build="$work/built as another user"
  mkdir "$build"
  # Whose sources the other user could not read, under the caller's umask.
  unset PARIDISPARI_SOURCES_CACHE
  if ((EUID == 0)); then
    chown nobody:nogroup "$build"
    runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${runner[@]}")
  fi
  clean_run "$build.log" "${runner[@]}" cmake -S "$sources" -B "$build" \
    -DBUILD_TESTING=ON -DPARIDISPARI_RELEASE_CHECKS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  clean_run "$build.log" "${runner[@]}" cmake --build "$build"
  clean_run "$build-tests.log" "${runner[@]}" ctest --test-dir "$build" --output-on-failure \
    --no-tests=error -LE release
  expect_packs_archive "$build" "${runner[@]}"
  clean_run "$build-checks.log" "${runner[@]}" ctest --test-dir "$build" --output-on-failure \
    --no-tests=error -L release_archive
  skip_where_tests_skipped "$build-tests.log" "As another user, the tests"
  skip_where_tests_skipped "$build-checks.log" "As another user, the archive's checks"
}

# Without the emulator, the program alone builds, and configuring the tests stops, naming the
# emulator and its package.
check_without_emulator() { # when: git, emulator
  expect_builds_without_emulator
}
