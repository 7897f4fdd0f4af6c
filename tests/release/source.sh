# The checks of the source release, paridispari-<version>.tar.gz, which git packs from the commit
# checked out. run.sh runs check_CHECK with what the build knows of it: FILE, UNPACKED,
# SOURCE_DIR, VERSION and GIT.
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2164 # run.sh sets name, tree and check, and runs with set -e

check_contents() {
  local sources
  mapfile -t sources < <("$GIT" -C "$SOURCE_DIR" ls-files | sed "s|^|$name/|")
  unpack "$FILE" "${sources[@]}"
}

# Dated by the commit; the sources' scripts keep their mode.
check_entries() {
  expect_normal_tar "$("$GIT" -C "$SOURCE_DIR" log -1 --format=%ct)" -rwxr-xr-x
}

check_documents() {
  expect_links_inside "$tree/README.md"
  expect_links_inside "$tree/docs/development.md"
}

# Both changelogs name the project's version, released, on the day of the release in UTC.
check_changelogs() {
  local changelog=$SOURCE_DIR/debian/changelog top time heading
  top=$(dpkg-parsechangelog -l "$changelog" -S Version)-$(dpkg-parsechangelog -l "$changelog" \
    -S Distribution)
  [[ $top == "$VERSION-1-"* && $top != *-UNRELEASED ]] ||
    fail "debian/changelog's top entry is $top, not $VERSION-1 released"
  time=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
  [[ -n $time ]] || fail "debian/changelog's top entry gives no date that dpkg reads"
  heading="## $VERSION - $(date -u -d "@$time" +%F)"
  top=$(grep -m1 '^## [0-9]' "$SOURCE_DIR/CHANGELOG.md")
  [[ $top == "$heading" ]] || fail "CHANGELOG.md's top entry is $top, not $heading"
}
