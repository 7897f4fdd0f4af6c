# The checks of the Debian package, paridispari_<version>-1_<arch>.deb, which
# dpkg-buildpackage builds from the source release. run.sh runs check_CHECK with what the build
# knows of it: FILE (the folder that the .deb lands in), UNPACKED, SOURCE_DIR, BUILD_DIR, VERSION,
# EPOCH, the tools READELF, CXX_COMPILER and GIT. A check is declared as a test where the build
# meets each condition that its line names after "when:", as in linux.sh.
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2164 # run.sh sets name, tree and check, and runs with set -e
# shellcheck disable=SC2016 # the README's backquotes are Markdown's, not the shell's

# The one .deb in the folder FILE.
deb() {
  local packages
  packages=$(cd "$FILE" && ls -- *.deb)
  [[ $packages != *$'\n'* ]] || fail "expected one .deb in $FILE, found: $packages"
  echo "$FILE/$packages"
}

check_contents() {
  unpack "$(deb)" usr/bin/paridispari usr/share/man/man1/paridispari.1.gz \
    usr/share/lintian/overrides/paridispari \
    usr/share/doc/paridispari/{README.md.gz,changelog.Debian.gz,changelog.gz,copyright}
}

check_lintian() { lintian --fail-on error,warning "$(deb)"; }

check_documents() {
  local readme
  readme=$UNPACKED/usr/share/doc/paridispari/README.md
  gzip -dc "$readme.gz" >"$readme"
  expect_links_inside "$readme"
  expect_run_first "$readme" '- `paridispari`, and its manual page: `man paridispari`' 'unpacked'
  expect_readme_report "$readme" "$UNPACKED/usr/bin/paridispari"
}

check_cyclonedx() { expect_valid_bill_of_materials "$(deb).cdx.json"; }

# Under nocheck the package needs no GoogleTest: dpkg-checkbuilddeps, reading a copy of
# dpkg's database without libgtest-dev, asks for it only without nocheck. Built so as the
# guide says, in a git checkout with GoogleTest hidden, it is the same bytes, and git then
# sees nothing new in the checkout.
check_nocheck() { # when: git
  local status command
  skip_unless_hiding
  start_copies
  mkdir -p "$work/admin"
  awk -v RS= -v ORS='\n\n' '!/^Package: libgtest-dev\n/' /var/lib/dpkg/status \
    >"$work/admin/status"
  (cd "$SOURCE_DIR" && dpkg-checkbuilddeps --admindir="$work/admin" -P nocheck)
  ! (cd "$SOURCE_DIR" && dpkg-checkbuilddeps --admindir="$work/admin") 2>"$work/deps.log" ||
    fail "dpkg-checkbuilddeps asked for nothing without nocheck"
  grep libgtest-dev "$work/deps.log" || fail "dpkg-checkbuilddeps did not name libgtest-dev"
  command=$(guide_commands "$SOURCE_DIR/docs/development.md" tests/release/deb.sh)
  [[ $command == 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage '* ]] ||
    fail "docs/development.md marks no nocheck dpkg-buildpackage command as read here: $command"
  copy_sources "$work/paridispari"
  commit_all "$work/paridispari" nocheck
  cd "$work/paridispari"
  # shellcheck disable=SC2034 # hiding reads it
  mapfile -t hide < <(gtest_files)
  clean_run "$work/build.log" hiding "$command"
  expect_same_file "$work/$(basename "$(deb)")" "$(deb)"
  status=$("$GIT" status --porcelain --ignored=no)
  [[ -z $status ]] || fail "the package's build left in the checkout what git sees: $status"
}

# With its top entry's trailer broken, the source release configures without a warning,
# quoting in one status line what dpkg says, with its line, and builds an undated page. Every
# release target then stops, and so does the package's build, quoting it too.
check_undated() {
  local undated log target
  rm -rf "$UNPACKED/undated"
  mkdir "$UNPACKED/undated"
  tar -xzf "$BUILD_DIR/paridispari-$VERSION.tar.gz" -C "$UNPACKED/undated"
  cd "$UNPACKED/undated/paridispari-$VERSION"
  sed -i '0,/^ -- /s/^ -- /  -- /' debian/changelog
  undated='dpkg-parsechangelog reads no date in the top entry of .*debian/changelog'
  undated+=' (.*(l[0-9]*): .*'
  log=$UNPACKED/undated/log
  # Built the way that its status line says: dated by neither debian/changelog nor
  # SOURCE_DATE_EPOCH, until the release targets' build, which this sets to the release's date.
  unset SOURCE_DATE_EPOCH
  clean_run "$log" cmake -S . -B build-undated -DBUILD_TESTING=OFF
  grep -x -- "-- Release date: none\. $undated" "$log" ||
    fail "configuring did not quote in one status line what dpkg said, with its line, but: \
$(cat "$log")"
  clean_run "$log" cmake --build build-undated --target paridispari
  SOURCE_DATE_EPOCH=$EPOCH clean_run "$log" cmake -S . -B build-dated -DBUILD_TESTING=OFF
  head -n1 build-undated/paridispari.1 | grep -x '.TH PARIDISPARI 1 "" "paridispari [^"]*" .*' ||
    fail "build-undated/paridispari.1 is dated, or its title line is broken"
  for target in release_archive debian_package; do
    ! cmake --build build-dated --target $target >"$log" 2>&1 ||
      fail "$target was made from an undated changelog"
    grep -x "No release: $undated" "$log" ||
      fail "$target did not stop, quoting what dpkg said: $(cat "$log")"
  done
  ! dpkg-buildpackage --build=binary --no-sign >"$log" 2>&1 ||
    fail "dpkg-buildpackage built a package from an undated changelog"
  # CMake folds the message's lines.
  tr -s '\n ' '  ' <"$log" | grep -o "No release: $undated" ||
    fail "dpkg-buildpackage did not stop, quoting what dpkg said: $(cat "$log")"
}
