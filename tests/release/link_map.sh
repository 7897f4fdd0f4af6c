# Reading the linker's map of a program, and the Debian packages of the files that its link took:
# what the Linux and Windows archives and the .deb share.
# shellcheck shell=bash

# Prints each file from outside the build that the link of the map MAP took, by its real path,
# as "member ARCHIVE" for each archive that gave the program a member, and "loaded FILE" for each
# file that it loaded: an object, or an archive that it searched.
map_inputs() {
  local how path
  sed -n -e 's/^\(\/[^(]*\.a\)(.*/member \1/p' -e 's/^LOAD \(\/.*\)$/loaded \1/p' "$1" |
    sort -u | while read -r how path; do echo "$how $(realpath "$path")"; done | sort -u
}

# Prints each file from outside the build that the link of the map MAP took, archive or object.
map_files() { map_inputs "$1" | cut -d' ' -f2- | sort -u; }

# Prints the Debian package that holds the file PATH, as dpkg-query names it, or nothing where
# none does. On a merged /usr, dpkg may know a file under /usr by its name outside it.
owner_of() {
  local path
  path=$(realpath "$1")
  # dpkg-query fails when either name is unknown to it.
  { dpkg-query --search "$path" "${path/#\/usr\//\/}" 2>/dev/null || true; } |
    sed -n '1s/: .*//p'
}

# Prints the Debian package that holds the file PATH, which the program took, and fails where
# none does.
package_of() {
  owner_of "$1" | grep . || fail "no Debian package holds $(realpath "$1"), which the program took"
}

# Prints the Debian packages that gave the program of the map MAP at least one object: each
# archive that gave it a member, and each object that it loaded.
linked_packages() {
  local path
  map_inputs "$1" | sed -n -e 's/^member //p' -e 's/^loaded \(.*\.o\)$/\1/p' | sort -u |
    while IFS= read -r path; do package_of "$path"; done | sort -u
}

# Prints the Debian package of the C library that the link of the map MAP took members of.
libc_package() {
  package_of "$(map_inputs "$1" | sed -n 's/^member \(.*\/libc\.a\)$/\1/p')"
}

# Prints each file that the link of the map MAP took from Debian's own glibc (libc6-dev and its
# multilib and cross kin), archive or object.
system_glibc_files() {
  local path
  map_files "$1" | while IFS= read -r path; do
    [[ $(owner_of "$path") != libc6-dev* ]] || echo "$path"
  done
}

# Prints the version of the Debian package PACKAGE, by default the host's C library, libc6-dev,
# whose version every Linux program's C library and the C library's source release must have.
package_version() {
  # shellcheck disable=SC2016 # dpkg-query's own format
  dpkg-query -W -f '${Version}' "${1:-libc6-dev:$(dpkg --print-architecture)}"
}

# Prints the notices that the archive must hold beside its program, each as the path in the
# archive's documents folder and the file it copies: the copyright file of each package linked in,
# and the common licences that the file refers to; and the text of each licence beside those that
# the concluded licence of a package names in the archive's bill of materials: the BSD licence,
# and each exception and permission that the parts' notices add, as the document gives its text.
notices() {
  local packages package licence id
  packages=$(linked_packages "$MAP")
  mkdir -p "$UNPACKED"
  {
    cut -d: -f1 <<<"$packages" | while read -r package; do
      echo "third-party/$package/copyright /usr/share/doc/$package/copyright"
      grep -o '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' \
        "/usr/share/doc/$package/copyright" | while read -r licence; do
        if [[ -f $licence ]]; then echo "third-party/common-licenses/${licence##*/} $licence"; fi
      done
    done
    jq -r '.components[0].components[].licenses[] | select(.acknowledgement == "concluded") |
      .expression | splits(" AND ")' "$FILE.cdx.json" | sort -u | while read -r licence; do
      if [[ $licence == BSD-3-Clause ]]; then
        echo "third-party/common-licenses/BSD /usr/share/common-licenses/BSD"
      fi
      id=${licence#* WITH }
      [[ $licence == *" WITH "* || $licence == LicenseRef-*-permission ]] || continue
      jq -j --arg id "$id" '[.components[0].components[].licenses[].expressionDetails[]? |
        select(.licenseIdentifier == $id) | .text.content] | first' "$FILE.cdx.json" \
        >"$UNPACKED/licence-$id"
      echo "third-party/licences/$id $UNPACKED/licence-$id"
    done
  } | sort -u
}
