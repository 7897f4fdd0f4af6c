# The checks of the C library's source, glibc-<glibc-version>-source.tar, which goes with the
# static Linux programs. run.sh runs check_CHECK with what the build knows of it: FILE, UNPACKED,
# SOURCE_DIR, VERSION, EPOCH and GLIBC_VERSION (glibc-source's).
# shellcheck shell=bash
# shellcheck disable=SC2154,SC2164 # run.sh sets name, tree and check, and runs with set -e

# Debian's glibc-source as installed, of the version of the libc6-dev that the programs hold.
check_contents() {
  local sources
  mapfile -t sources < <(cd /usr/src && find glibc -type f | sed "s|^glibc|$name|")
  unpack "$FILE" "${sources[@]}"
  diff -r /usr/src/glibc "$tree" || fail "$tree differs from /usr/src/glibc (<), as above (>)"
  [[ $GLIBC_VERSION == "$(package_version)" ]] ||
    fail "$FILE: expected the source of the installed libc6-dev, $(package_version)"
}

# Dated by the release; the scripts of glibc's tree keep their mode.
check_entries() { expect_normal_tar "$EPOCH" -rwxr-xr-x; }
