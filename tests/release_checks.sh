#!/usr/bin/env bash
# Checks one release file as a user meets it. CTest runs it as `release_checks.sh CHECK`, in the
# build that made the file, with what the build knows of it in the environment: KIND (linux,
# windows, source, glibc or deb), FILE (the file; for deb, the folder it lands in), UNPACKED
# (where the first check, contents, unpacks it for the rest), SOURCE_DIR, BUILD_DIR, VERSION,
# GLIBC_VERSION (glibc-source's), EPOCH (the release's date), PROCESSOR, MAP (the linker's map of
# the program), the tools NM, OBJDUMP, READELF and GIT, and the EMULATOR that runs this build's
# programs, if any.
# shellcheck disable=SC2016 # the README's backquotes are Markdown's, not the shell's
set -euo pipefail
check=$1
name=$(basename "$FILE")
name=${name%.tar.gz}
name=${name%.zip}
name=${name%.tar}
name=${name%-source}
tree=$UNPACKED/$name
# man's seccomp sandbox refuses what a library preloaded into it asks for, as libfaketime does
# under reprotest, and then shows no page.
export MAN_DISABLE_SECCOMP=1

# Fails, saying what was expected and what was found.
fail() {
  echo "$*" >&2
  exit 1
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

# Prints the Debian packages that gave the program at least one object, by the linker's map MAP:
# each archive member that it included, and each object that it loaded from outside the build.
linked_packages() {
  local path
  sed -n -e 's/^\(\/[^ (]*\.a\)(.*/\1/p' -e 's/^LOAD \(\/.*\.o\)$/\1/p' "$1" | sort -u |
    while read -r path; do package_of "$path"; done | sort -u
}

# Prints the notices that the archive must hold beside its program, each as the path in the
# archive's documents folder and the file it copies: the copyright file of each package linked in,
# and the common licences that the file refers to.
notices() {
  local packages package licence
  packages=$(linked_packages "$MAP")
  cut -d: -f1 <<<"$packages" | while read -r package; do
    echo "third-party/$package/copyright /usr/share/doc/$package/copyright"
    grep -o '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' \
      "/usr/share/doc/$package/copyright" | while read -r licence; do
      if [[ -f $licence ]]; then echo "third-party/common-licenses/${licence##*/} $licence"; fi
    done
  done | sort -u
}

# Prints each file from outside the build that the link of the map MAP loaded, archive or object,
# by its real path.
map_files() {
  sed -n -e 's/^\(\/[^(]*\.a\)(.*/\1/p' -e 's/^LOAD \(\/.*\)$/\1/p' "$1" |
    xargs -r -d '\n' realpath | sort -u
}

# Prints the Debian package of the C library that the link of the map MAP took members of.
libc_package() {
  package_of "$(sed -n 's/^\(\/[^(]*\/libc\.a\)(.*/\1/p' "$1" | sort -u)"
}

# Prints each file that the link of the map MAP took from Debian's own glibc (libc6-dev and its
# multilib and cross kin), archive or object, by its real path.
system_glibc_files() {
  local path
  map_files "$1" | while read -r path; do
      [[ $(owner_of "$path") != libc6-dev* ]] || echo "$path"
    done
}

# Runs the relinking commands of the archive's glibc.txt, as they stand, in the folder WORK, with
# the C library's folder FOLDER, which holds a copy of what the program took from the installed
# one, laid out as the notice says, and changed by the command CHANGE, if any. Fails unless the
# relinked program's map names that folder for every glibc file that the link took, its libc.a
# and start files among them. Run again in the same WORK, the commands link the program again.
relink_in() {
  local work=$1 folder=$2 notice=$tree/share/doc/paridispari/third-party/glibc.txt commands
  local subfolder files path map taken
  commands=$(sed -n 's/^    //p' "$notice")
  [[ $commands == *"<folder>"* ]] || fail "$notice gives no commands that name <folder>"
  subfolder=$(sed -n 's/.* in the subfolder \([^ ]*\) of one folder, .*/\1/p' "$notice")
  files=$folder/${subfolder:-.}
  if [[ ! -e $work/paridispari-$VERSION ]]; then
    mkdir -p "$work" "$files"
    ln -s "$SOURCE_DIR" "$work/paridispari-$VERSION"
    system_glibc_files "$MAP" | xargs -d '\n' cp -t "$files"
    # A linker script names its archives without a folder, so that the link finds them beside it.
    if grep -q 'GNU ld script' "$files/libm.a"; then sed -i 's|/[^ ]*/||g' "$files/libm.a"; fi
  fi
  [[ -z ${3:-} ]] || "$3" "$files"
  rm -f "$work/build/paridispari"
  (cd "$work" && bash -euo pipefail -c "${commands//<folder>/$folder}") ||
    fail "the commands of $notice failed, run in $work: ${commands//<folder>/$folder}"
  map=$work/build/paridispari-Release.map
  path=$(system_glibc_files "$map")
  [[ -z $path ]] || fail "$map: the relinked program took from the installed C library: $path"
  taken=$(map_files "$map")
  for path in libc.a crt1.o crti.o crtn.o; do
    grep -Fx "$(realpath "$files/$path")" <<<"$taken" ||
      fail "$map: the relinked program took no $path from $files"
  done
  echo "$map: every glibc file from $files"
}

# Replaces strerror in the libc.a of the folder FOLDER with one that names itself.
replace_strerror() {
  echo 'char *strerror(int error) { (void)error; return (char *)"strerror replaced"; }' \
    >"$UNPACKED/strerror.c"
  # shellcheck disable=SC2086 # the compiler's flags, one a word
  "$CXX_COMPILER" $CXX_FLAGS -x c -O2 -c "$UNPACKED/strerror.c" -o "$UNPACKED/strerror.o"
  "$ARCHIVER" r "$1/libc.a" "$UNPACKED/strerror.o"
}

# Prints the SHA-256 of the file FILE.
sha256() { sha256sum <"$1" | cut -d' ' -f1; }

# Prints the programs that the build BUILD ran, as CMake recorded them: the compiler, the
# linker, strip, CMake, and the compilers of the languages that its words after BUILD name (RC).
cache_tools() {
  local build=$1 tool
  shift
  for tool in LINKER STRIP COMMAND; do
    sed -n "s/^CMAKE_$tool:[A-Z]*=//p" "$build/CMakeCache.txt"
  done
  for tool in CXX "$@"; do
    sed -n "s/^set(CMAKE_${tool}_COMPILER \"\(.*\)\")$/\1/p" \
      "$build/CMakeFiles/"*"/CMake${tool}Compiler.cmake"
  done
}

# Prints the canonical package URL of the Debian package NAME, of the architecture ARCH and the
# version VERSION ("" for none): the name's + as %2B, a Debian version as it stands.
purl() { echo "pkg:deb/debian/${1//+/%2B}${3:+@$3}?arch=$2&distro=debian-12"; }

# Prints the package URL of the installed Debian package PACKAGE (a name, with :architecture
# where several can be installed), of the version installed unless told another VERSION ("" for
# none).
purl_of() {
  local name arch version
  # shellcheck disable=SC2016 # dpkg-query's own format
  read -r name arch version < <(dpkg-query -W -f '${Package} ${Architecture} ${Version}\n' "$1")
  purl "$name" "$arch" "${2-$version}"
}

# Prints the licence that the copyright file of the Debian package PACKAGE, built from SOURCE,
# gives what a program holds of it, as SPDX names one a line: its Files stanzas' License names,
# where the file is machine-readable (for MinGW-w64, those of its runtime and threads alone),
# else the licence that the source package is known by.
copyright_licences() {
  local copyright=/usr/share/doc/${1%%:*}/copyright
  if ! head -n1 "$copyright" | grep -q '^Format: '; then
    case $2 in
      glibc) echo 'LGPL-2.1-or-later'; echo 'LGPL-2.1-or-later WITH GCC-exception-2.0' ;;
      gcc-12 | gcc-12-cross | gcc-mingw-w64) echo 'GPL-3.0-or-later WITH GCC-exception-3.1' ;;
      *) fail "no licence is known here for $2, whose copyright file is free text" ;;
    esac
    return
  fi
  awk -v RS= -v source="$2" '{
      files = ""; licence = ""; n = split($0, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^Files:/) { field = "files"; files = substr(lines[i], 7) }
        else if (lines[i] ~ /^License:/) { field = ""; licence = substr(lines[i], 9) }
        else if (lines[i] ~ /^[^ \t]/) field = ""
        else if (field == "files") files = files " " lines[i]
      }
      if (files == "") next
      held = source != "mingw-w64"
      split(files, patterns, /[ \t]+/)
      for (p in patterns)
        if (patterns[p] == "*" || patterns[p] ~ "^mingw-w64-crt/" ||
            patterns[p] ~ "^mingw-w64-libraries/winpthreads/(\\*|src/)") held = 1
      if (held) print licence
    }' "$copyright" | tr -s ' ' '\n' | grep -v -x -e '' -e and | sed -e 's/^ *//' \
    -e 's/^expat$/MIT/' \
    -e 's/^BSD-2-clause-NetBSD$/BSD-2-Clause/; s/^BSD-3-clause\(-.*\)\{0,1\}$/BSD-3-Clause/' \
    -e 's/^\(L\{0,1\}GPL\)-\([0-9]\)+$/\1-\2.0-or-later/; s/^LGPL-2\.1+$/LGPL-2.1-or-later/' \
    -e 's/^\(Cygwin\|David-Gay\|Keith-Marshall\|Lucent\|Permissive-Sun\)$/LicenseRef-\1/' \
    -e 's/^\(public-domain.*\)$/LicenseRef-\1/' | sort -u
}

# Prints the name-based (SHA-1) UUID of the text NAME in the URL namespace, as RFC 4122 makes it.
uuid5() {
  local hex
  hex=$({ printf '%b' "$(sed 's/-//g; s/../\\x&/g' <<<6ba7b811-9dad-11d1-80b4-00c04fd430c8)"
    printf '%s' "$1"; } | sha1sum | cut -c1-32)
  hex=${hex:0:12}5${hex:13:3}$(printf '%x' $((0x${hex:16:1} & 3 | 8)))${hex:17:15}
  echo "${hex:0:8}-${hex:8:4}-${hex:12:4}-${hex:16:4}-${hex:20:12}"
}

# Prints its words joined by |, one field of a line that a check compares after another.
fields() { (IFS='|' && echo "$*"); }

# The jq functions that print a bill of materials' supplier and hashes on one line each.
bom_fields='def who: [.name, (.url // [] | join(",")),
    (.contact // [] | map("\(.name) <\(.email)>") | join(","))] | join("|");
  def hashes: .hashes | map("\(.alg):\(.content)") | join(",");'

# Fails unless the bill of materials beside the release file RELEASE is published and says all
# it should, each field held to the build by the check's own reading: the document, dated by the
# release, with its serial number from RELEASE's name and hash and debian/control's maintainer as
# its author; RELEASE, of version FILE_VERSION, and its program PROGRAM (the path in it, unpacked
# in $UNPACKED) by their hashes, both supplied by that maintainer; as its components paridispari,
# the packages linked in by the map MAP, each with its licence, source and supplier, and the
# EXTERNAL packages that it loads (name:arch|range lines), if any; as its tools the packages of
# TOOLS, the programs that built it; every purl canonical; what each component depends on; and
# which of those lists are complete.
expect_bill_of_materials() {
  local release=$1 file_version=$2 program=$3 map=$4 external=$5 bom=$1.cdx.json
  shift 5
  local linked package expected found package_name source_name own_source source_version
  local built_using purl maintainer name hash ours distribution refs format
  expect_published "$bom"
  name=${release##*/}
  hash=$(sha256 "$release")
  ours=$(sed -n 's/^Maintainer: //p' "$SOURCE_DIR/debian/control")
  ours=$(fields "${ours% <*}" "" "$ours")
  distribution=$(fields "$(sed -n 's/^NAME="\(.*\)"$/\1/p' /etc/os-release)" \
    "$(sed -n 's/^HOME_URL="\(.*\)"$/\1/p' /etc/os-release)")
  found=$(jq -r '[."$schema", .bomFormat, .specVersion, .version, .serialNumber,
    .metadata.timestamp, (.metadata.authors | map("\(.name) <\(.email)>") | join(","))] |
    join(" ")' "$bom")
  expected="http://cyclonedx.org/schema/bom-1.7.schema.json CycloneDX 1.7 1"
  expected+=" urn:uuid:$(uuid5 "$name $hash") $(date -u -d "@$EPOCH" +%Y-%m-%dT%H:%M:%SZ)"
  expected+=" ${ours##*|}"
  [[ $found == "$expected" ]] ||
    fail "$bom: expected the document $expected, dated by the release, found $found"
  found=$(jq -r "$bom_fields"' .metadata.component | [.type, .["bom-ref"], .name, .version,
    hashes, (.supplier | who)] | join(" ")' "$bom")
  expected="file $name $name $file_version SHA-256:$hash $ours"
  [[ $found == "$expected" ]] || fail "$bom: expected to describe $expected, found $found"
  found=$(jq -r "$bom_fields"' .components[0] | [.type, .["bom-ref"], .name, .version, .purl,
    hashes, (.licenses | map(.expression) | join(",")),
    (.externalReferences | map("\(.type):\(.url)") | join(",")),
    (.evidence.occurrences | map(.location) | join(",")), (.supplier | who)] | join(" ")' "$bom")
  expected="application paridispari paridispari $VERSION pkg:generic/paridispari@$VERSION"
  expected+=" SHA-256:$(sha256 "$UNPACKED/$program")"
  expected+=" $(head -n1 "$SOURCE_DIR/LICENSE" | sed 's/ License$//')"
  expected+=" source-distribution:paridispari-$VERSION.tar.gz $program $ours"
  [[ $found == "$expected" ]] || fail "$bom: expected the program $expected, found $found"
  # The packages linked in, each at the version installed, with its licence, its source (as its
  # Built-Using names it, where it does), its maintainer and, for glibc, the C library's source
  # release.
  linked=$(linked_packages "$map")
  : >"$UNPACKED/expected-refs"
  # shellcheck disable=SC2016 # dpkg-query's own format
  format='${Package}|${source:Package}|${source:Version}|${Built-Using}|${Maintainer}\n'
  for package in $linked; do
    IFS='|' read -r package_name source_name source_version built_using maintainer < <(
      dpkg-query -W -f "$format" "$package")
    own_source=$source_name
    if [[ $built_using =~ ^([^ ]+)\ \(=\ ([^\)]+)\) ]]; then
      source_name=${BASH_REMATCH[1]} source_version=${BASH_REMATCH[2]}
    fi
    purl=$(purl_of "$package")
    echo "$purl" >>"$UNPACKED/expected-refs"
    fields "$purl" "$purl" library "$package_name" "$(package_version "$package")" required \
      "Linked statically: the program holds parts of it." "$distribution" "$maintainer" \
      "library $source_name $source_version $(purl "$source_name" source "$source_version")" \
      "$([[ $source_name != glibc ]] || echo "source-distribution:glibc-$GLIBC_VERSION-source.tar")"
    copyright_licences "$package" "$own_source" |
      while read -r licence; do echo "$purl licence $licence"; done
  done | sort >"$UNPACKED/expected-packages"
  jq -r "$bom_fields"' .components[1:][] | select(.isExternal | not) | ([.purl, .["bom-ref"],
    .type, .name, .version, .scope, .description, (.supplier | who),
    (.pedigree.ancestors | map("\(.type) \(.name) \(.version) \(.purl)") | join(",")),
    (.externalReferences // [] | map("\(.type):\(.url)") | join(","))] | join("|")),
    (.purl as $purl | .licenses[0].expression | gsub("[()]"; "") | split(" AND ")[] |
      "\($purl) licence \(.)")' "$bom" | sort >"$UNPACKED/found-packages"
  diff "$UNPACKED/expected-packages" "$UNPACKED/found-packages" ||
    fail "$bom: expected the packages that the program links (<), found those (>)"
  # Every LicenseRef with its text, as its copyright file gives it.
  jq -r '.components[] | .licenses[0].expressionDetails[]? | select(.licenseIdentifier |
    startswith("LicenseRef-")) | "\(.licenseIdentifier) \(.text.content | split("\n")[0])"' \
    "$bom" | while read -r ref first_line; do
      grep -qF -- "$first_line" /usr/share/doc/*/copyright ||
        fail "$bom: $ref's text is not that of a copyright file: $first_line"
    done
  # And glibc's permission to link its start files, with the text that its sources give it.
  jq -e '[.components[] | .licenses[0].expression // empty | scan("LicenseRef-[A-Za-z0-9.-]+"),
    scan("LGPL-2.1-or-later WITH GCC-exception-2.0")] - [.components[] |
    .licenses[0].expressionDetails[]? | select(.text.content | length > 0) | .licenseIdentifier]
    == []' "$bom" >/dev/null || fail "$bom: a LicenseRef or glibc's permission has no text"
  ! jq -r '.components[] | .licenses[0].expressionDetails[]? | select(.licenseIdentifier |
    endswith("GCC-exception-2.0")) | .text.content' "$bom" |
    grep -v 'unlimited permission to link' ||
    fail "$bom: the text of glibc's permission to link is not glibc's"
  # The packages that the program loads, external, at the versions that the file depends on.
  while IFS='|' read -r package range; do
    [[ -n $package ]] || continue
    purl=$(purl_of "$package" "")
    echo "$purl" >>"$UNPACKED/expected-refs"
    fields "$purl" "$purl" library "${package%%:*}" true "vers:deb/$range" required \
      "Loaded at run time from the package that the release file depends on." "$distribution" ""
  done <<<"$external" | sort >"$UNPACKED/expected-externals"
  jq -r "$bom_fields"' .components[] | select(.isExternal) | [.purl, .["bom-ref"], .type, .name,
    .isExternal, .versionRange, .scope, .description, (.supplier | who)] | join("|")' "$bom" |
    sort >"$UNPACKED/found-externals"
  diff "$UNPACKED/expected-externals" "$UNPACKED/found-externals" ||
    fail "$bom: expected the packages that the program loads (<), found those (>)"
  # The tools that ran, each at the version installed, supplied by Debian and its maintainer.
  for tool; do package_of "$(command -v "$tool")"; done | sort -u | while read -r package; do
    # shellcheck disable=SC2016 # dpkg-query's own format
    IFS='|' read -r package_name maintainer < <(dpkg-query -W -f '${Package}|${Maintainer}\n' \
      "$package")
    fields "$(purl_of "$package")" application "$package_name" "$(package_version "$package")" \
      "$distribution" "$maintainer"
  done | sort >"$UNPACKED/expected-tools"
  diff "$UNPACKED/expected-tools" <(jq -r "$bom_fields"' .metadata.tools.components[] |
    [.purl, .type, .name, .version, (.supplier | who)] | join("|")' "$bom" | sort) ||
    fail "$bom: expected the tools that built it (<), found those (>)"
  # What each component depends on: the file on the program, the program on every package, each
  # package on what the link does not tell, and so a list of its own that is not known complete.
  refs=$(LC_ALL=C sort "$UNPACKED/expected-refs")
  diff <({ echo "$name -> paridispari"; echo "paridispari -> $(paste -sd' ' <<<"$refs")"
      awk '{ print $0 " -> " }' <<<"$refs"; } | sort) \
    <(jq -r '.dependencies[] | "\(.ref) -> \(.dependsOn | sort | join(" "))"' "$bom" | sort) ||
    fail "$bom: expected the dependencies (<), found those (>)"
  diff <(echo "complete $name,paridispari $(printf '%s\n' "$name" paridispari | LC_ALL=C sort |
      paste -sd,)"; echo "unknown  $(paste -sd, <<<"$refs")") \
    <(jq -r '.compositions[] | "\(.aggregate) \(.assemblies // [] | join(","))" +
      " \(.dependencies | sort | join(","))"' "$bom") ||
    fail "$bom: expected the compositions (<), found those (>)"
  echo "$bom: every field as the build made it"
}

# Prints the version of the Debian package PACKAGE, by default the host's C library, libc6-dev,
# whose version every Linux program's C library and the C library's source release must have.
package_version() {
  # shellcheck disable=SC2016 # dpkg-query's own format
  dpkg-query -W -f '${Version}' "${1:-libc6-dev:$(dpkg --print-architecture)}"
}

# Prints the report that the program PROGRAM prints, with Windows' CRs left out.
printed_report() {
  # shellcheck disable=SC2086 # the emulator's words
  $EMULATOR "$1" </dev/null | tr -d '\r'
}

# Fails unless the README README shows, in its first fenced block, the report that PROGRAM prints.
expect_readme_report() {
  diff <(awk -f "$SOURCE_DIR/tests/readme_report.awk" "$1" | tr -d '\r') <(printed_report "$2") ||
    fail "$1 shows a report (<) other than the one its program prints (>)"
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

# Fails unless the manual page PAGE shows the version in its footer, dated by the release in UTC.
expect_versioned_page() {
  local footer found
  footer="paridispari $VERSION $(date -u -d "@$EPOCH" +%F)"
  found=$(MANWIDTH=80 man -l "$1" | tail -n1)
  grep "^${footer// / *} " <<<"$found" || fail "$1: expected the footer $footer, found: $found"
}

# Prints its input as the Windows zips hold it: a byte order mark, CR LF, and links to the .txt
# names.
as_windows_text() {
  printf '\xEF\xBB\xBF'
  sed -e 's/\[LICENSE\](LICENSE)/[LICENSE.txt](LICENSE.txt)/g; s/](LICENSE)/](LICENSE.txt)/g' \
    -e 's/\[CHANGELOG\.md\](CHANGELOG\.md)/[CHANGELOG.txt](CHANGELOG.txt)/g' \
    -e 's/](CHANGELOG\.md)/](CHANGELOG.txt)/g; s/$/\r/'
}

# Checks the Linux program: static, stripped, for this processor, and hardened as the changelog
# says: the stack protector (i386 calls its handler through a local stub), stack clash protection
# and fortify 3 in its own code, RELRO and a stack that is not executable in the program.
linux_program() {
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
  libc=$(libc_package "$MAP")
  [[ $(package_version "$libc") == "$(package_version)" ]] ||
    fail "$program: expected the C library at libc6-dev's version, $(package_version), found" \
      "$libc at $(package_version "$libc")"
}

# Checks the Windows program: its kind, its DLLs, the header's features and oldest Windows (the
# one the README names), the version resource and the manifest.
windows_program() {
  local exe=$tree/bin/paridispari.exe description features="DYNAMIC_BASE NX_COMPAT" header minimum
  local manifest
  description=$(file -b "$exe")
  case $description in
    "PE32 executable (console) "*) ;;
    "PE32+ executable (console) "*) features+=" HIGH_ENTROPY_VA" ;;
    *) fail "$exe is $description, not a Windows console program" ;;
  esac
  "$NM" "$exe" 2>&1 | grep 'no symbols' || fail "$exe is not stripped"
  header=$("$OBJDUMP" -p "$exe")
  diff <(printf '%s\n' KERNEL32.dll msvcrt.dll) \
    <(sed -n 's/^\tDLL Name: //p' <<<"$header" | sort) ||
    fail "$exe: expected the DLLs KERNEL32.dll and msvcrt.dll only (<), found those (>)"
  for feature in $features; do
    grep -x $'\t*'"$feature" <<<"$header" || fail "$exe: its header lacks $feature"
  done
  # The README says it as "runs on Windows Vista (version 6.0)".
  minimum=$(sed -n 's/.*runs on Windows [A-Za-z]* (version \([0-9.]*\)).*/\1/p' \
    "$SOURCE_DIR/README.md")
  diff <(printf '%s\n' "$minimum" "$minimum") <(awk '
    /^Major(OSystem|Subsystem)Version/ { major = $2 }
    /^Minor(OSystem|Subsystem)Version/ { print major "." $2 }' <<<"$header") ||
    fail "$exe: expected Windows $minimum as the oldest for the OS and the subsystem"
  diff <(printf '%s\n' FileVersion "$VERSION" ProductVersion "$VERSION") \
    <(wrestool -x --raw --type=version "$exe" | strings -el |
      grep -A1 -x -e FileVersion -e ProductVersion | grep -vx -- --) ||
    fail "$exe: expected the version resource to name $VERSION"
  manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
  grep 'level="asInvoker"' <<<"$manifest" ||
    fail "$exe: expected a manifest that asks for asInvoker, found: ${manifest:-no manifest}"
  # Neither the link nor the strip stamps a time into the header.
  grep -x $'Time/Date\t\tThu Jan  1 00:00:00 1970' <(TZ=UTC0 "$OBJDUMP" -p "$exe") ||
    fail "$exe: expected the header's time 0, found: $(grep '^Time/Date' <<<"$header")"
}

# The one .deb in the folder FILE.
deb() {
  local packages
  packages=$(cd "$FILE" && ls -- *.deb)
  [[ $packages != *$'\n'* ]] || fail "expected one .deb in $FILE, found: $packages"
  echo "$FILE/$packages"
}

# Prints the README's command of the number NUMBER: 1 builds and runs the program, 2 its tests.
readme_command() { grep -m"$1" '^    ' "$SOURCE_DIR/README.md" | sed -n "$1s/^    //p"; }

# Copies the sources as the checkout holds them, the files that git tracks, into the folder FOLDER.
copy_sources() {
  mkdir -p "$1"
  (cd "$SOURCE_DIR" && "$GIT" ls-files -z | xargs -0 cp --parents -t "$1")
}

# Runs COMMAND, its output kept in the file LOG, and fails, showing it, where it fails or warns.
clean_run() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || fail "this failed: $*: $(cat "$log")"
  ! grep -i warning "$log" || fail "this warned, as above: $*"
}

# Fails unless the README's run command, run in the current folder by RUNNER (its words before
# the command), prints the report last.
expect_readme_run() {
  clean_run run.log "$@" "$(readme_command 1)"
  diff <(awk -f "$SOURCE_DIR/tests/readme_report.awk" "$SOURCE_DIR/README.md") \
    <(tail -n3 run.log) ||
    fail "$PWD: the README's run command ended with (>), not with the report (<)"
}

# Fails unless the file FILE is the same bytes as the file OTHER, where it shows how they differ.
expect_same_file() {
  cmp -s "$1" "$2" && return
  # diffoscope (Debian: diffoscope-minimal) shows how they differ, where it is installed.
  if command -v diffoscope >/dev/null; then
    diffoscope --no-progress --text - "$1" "$2" || true
  fi
  fail "$1 is not the same bytes as $2"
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

# Commits every file of the folder FOLDER, a new git repository, as the user NAME.
commit_all() {
  "$GIT" -C "$1" init --quiet
  "$GIT" -C "$1" add .
  "$GIT" -C "$1" -c user.name="$2" -c user.email="$2@example.org" commit --quiet -m "$2"
}

# Ends the check, skipped, where this user cannot hide files in a user and mount namespace of its
# own; nothing may be printed before, as CTest reads a skip from the output's start.
skip_unless_hiding() {
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "SKIPPED: this user cannot hide files in a namespace of its own (unshare --user --mount)"
    exit 0
  fi
}

# Ends the check, skipped, where the test run whose output is in the file LOG, RUN, skipped tests,
# and names them: a test that did not run there was not tried so. Nothing may be printed before.
skip_where_tests_skipped() {
  if grep -q 'tests did not run' "$1"; then
    echo "SKIPPED: $2 ran all but these:" \
      "$(sed -n '/tests did not run/,$p' "$1" | grep -o '[0-9]* - [^ ]* (Skipped)')"
    exit 0
  fi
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

# Starts a check of copies of the sources in the empty folder $work. Configured as the README
# says, a copy is dated by debian/changelog and takes this build's compiler, and git sees no
# repository above it, as if it stood alone.
start_copies() {
  unset SOURCE_DATE_EPOCH
  export CXX=$CXX_COMPILER GIT_CEILING_DIRECTORIES=$BUILD_DIR/release-check
  work=$BUILD_DIR/release-check/$check
  rm -rf "$work"
}

case $KIND.$check in
  linux.contents)
    docs=$name/share/doc/paridispari
    mapfile -t notes < <(notices | sed "s|^|$docs/|; s| .*||")
    # A program that holds glibc says where its source is and how to relink it.
    [[ ${notes[*]} != */libc6-dev* ]] || notes+=("$docs/third-party/glibc.txt")
    unpack "$FILE" "$name/bin/paridispari" "$name/share/man/man1/paridispari.1" \
      "$docs/"{README.md,LICENSE,CHANGELOG.md} "${notes[@]}"
    ;;
  windows.contents)
    mapfile -t notes < <(notices | sed "s|^|$name/|; s| .*|.txt|")
    unpack "$FILE" "$name/bin/paridispari.exe" "$name/"{README,LICENSE,CHANGELOG}.txt "${notes[@]}"
    ;;
  source.contents)
    mapfile -t sources < <("$GIT" -C "$SOURCE_DIR" ls-files | sed "s|^|$name/|")
    unpack "$FILE" "${sources[@]}"
    ;;
  glibc.contents)
    # Debian's glibc-source as installed, of the version of the libc6-dev that the programs hold.
    mapfile -t sources < <(cd /usr/src && find glibc -type f | sed "s|^glibc|$name|")
    unpack "$FILE" "${sources[@]}"
    diff -r /usr/src/glibc "$tree" || fail "$tree differs from /usr/src/glibc (<), as above (>)"
    [[ $GLIBC_VERSION == "$(package_version)" ]] ||
      fail "$FILE: expected the source of the installed libc6-dev, $(package_version)"
    ;;
  glibc.entries) expect_normal_tar "$EPOCH" -rwxr-xr-x ;;
  linux.entries) expect_normal_tar "$EPOCH" ;;
  source.entries) expect_normal_tar "$("$GIT" -C "$SOURCE_DIR" log -1 --format=%ct)" -rwxr-xr-x ;;
  windows.entries)
    # Dated by the release in UTC to the two seconds a zip tells (Info-ZIP takes an odd second
    # up), with no extra field such as the owner's.
    expect_normal_entries "$(TZ=UTC0 zipinfo -T "$FILE" | sed '1,2d;$d')" \
      "$(date -u -d "@$(((EPOCH + 1) / 2 * 2))" '+%Y%m%d.%H%M%S')" 'mode = $1; when = $7; name = $8'
    extra=$(zipinfo -v "$FILE" | grep -E 'length of extra field: +[1-9]') &&
      fail "$FILE: expected no extra fields (zip -X), found: $extra"
    ;;
  linux.report | windows.report)
    cmake -DPROGRAM="$(echo "$tree"/bin/paridispari*)" -DCASE=report "-DEMULATOR=${EMULATOR// /;}" \
      "-DWINDOWS=$([[ $KIND == windows ]] && echo ON)" -P "$SOURCE_DIR/tests/run_program.cmake"
    readme=$tree/share/doc/paridispari/README.md
    [[ $KIND == linux ]] || readme=$tree/README.txt
    expect_readme_report "$readme" "$(echo "$tree"/bin/paridispari*)"
    ;;
  linux.bill_of_materials)
    mapfile -t tools < <(cache_tools "$BUILD_DIR")
    expect_bill_of_materials "$FILE" "$VERSION" "$name/bin/paridispari" "$MAP" "" \
      "${tools[@]}" tar gzip
    ;;
  windows.bill_of_materials)
    mapfile -t tools < <(cache_tools "$BUILD_DIR" RC)
    expect_bill_of_materials "$FILE" "$VERSION" "$name/bin/paridispari.exe" "$MAP" "" \
      "${tools[@]}" zip
    ;;
  linux.cyclonedx | windows.cyclonedx | deb.cyclonedx)
    bom=$FILE.cdx.json
    [[ $KIND != deb ]] || bom=$(deb).cdx.json
    if ! command -v node >/dev/null; then
      echo "SKIPPED: no node (20.18 or newer) to run the bill of materials' own readers"
      exit 0
    fi
    node "$SOURCE_DIR/tests/bill_of_materials/validate.js" "$bom"
    ;;
  deb.bill_of_materials)
    # The package's own build linked its program, which loads the libraries it names as needed,
    # each from a package that it depends on, with the versions that it depends on.
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    package_file=$(deb)
    architecture=$(dpkg-deb --field "$package_file" Architecture)
    depends=$(dpkg-deb --field "$package_file" Depends | sed 's/, /\n/g')
    external=$("$READELF" -d "$UNPACKED/usr/bin/paridispari" |
      sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | while read -r library; do
        dpkg-query --search "*/$multiarch/$library" | sed -n '1s/:.*//p' | grep . ||
          fail "no Debian package holds $library, which the program loads"
      done | sort -u | while read -r package; do
        range=$(sed -n "s/^$package (\([<>=]*\) \(.*\))$/\1\2/p" <<<"$depends" |
          sed 's/^>>/>/; s/^<</</; s/^=//')
        [[ -n $range ]] || fail "the package does not depend on $package with a version"
        echo "$package:$architecture|$range"
      done)
    build=$(echo "$FILE/paridispari-$VERSION"/obj-*)
    mapfile -t tools < <(cache_tools "$build")
    expect_bill_of_materials "$package_file" "$(dpkg-deb --field "$package_file" Version)" \
      usr/bin/paridispari "$(echo "$build"/paridispari-*.map)" "$external" \
      "${tools[@]}" dh dpkg-buildpackage dpkg-deb
    ;;
  linux.relink)
    # The notice's commands relink the program: against unmodified copies of the C library it is
    # the shipped one once stripped, and against a modified one it shows the modification.
    relink_in "$UNPACKED/relink" "$UNPACKED/relink/glibc"
    "$STRIP" -o "$UNPACKED/relink/stripped" "$UNPACKED/relink/build/paridispari"
    cmp "$UNPACKED/relink/stripped" "$tree/bin/paridispari" ||
      fail "relinked against the same C library and stripped, the program is not the shipped one"
    relink_in "$UNPACKED/relink" "$UNPACKED/relink/glibc" replace_strerror
    # shellcheck disable=SC2086 # the emulator's words
    expect_failure $EMULATOR "$UNPACKED/relink/build/paridispari" >/dev/full \
      2>"$UNPACKED/relink/errors"
    grep -x "paridispari: .*: strerror replaced" "$UNPACKED/relink/errors" ||
      fail "relinked with a replaced strerror, the program said: $(cat "$UNPACKED/relink/errors")"
    ;;
  linux.copy)
    start_copies
    copy_sources "$work"
    cd "$work"
    expect_readme_run bash -c
    expect_packs_archive build
    ;;
  linux.clone_without_git)
    # A git checkout, on a machine where git is not installed: git is hidden from the commands.
    skip_unless_hiding
    hide=("$(command -v "$GIT")")
    expect_failure hiding "$GIT --version" 2>/dev/null
    start_copies
    copy_sources "$work"
    commit_all "$work" copy
    cd "$work"
    expect_readme_run hiding
    expect_packs_archive build
    ;;
  linux.vendored)
    # Inside another project's git repository.
    start_copies
    copy_sources "$work/vendor"
    commit_all "$work" host
    cd "$work/vendor"
    expect_readme_run bash -c
    expect_packs_archive build
    ;;
  linux.build_type_case)
    start_copies
    for build_type in release RELEASE; do
      clean_run "$work-$build_type.log" cmake -S "$SOURCE_DIR" -B "$work/$build_type" \
        -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=$build_type
      expect_packs_archive "$work/$build_type"
    done
    ;;
  linux.multi_config)
    # The README's commands, with a generator that builds each configuration in a folder of its
    # own. It packs and installs Release, whatever was built last. Nothing is printed before a
    # skip, which CTest reads from the output's start.
    if ! command -v ninja >/dev/null; then
      echo "SKIPPED: no ninja (Debian: ninja-build) for Ninja Multi-Config"
      exit 0
    fi
    start_copies
    copy_sources "$work"
    cd "$work"
    export CMAKE_GENERATOR="Ninja Multi-Config"
    expect_readme_run bash -c
    clean_run test.log bash -c "$(readme_command 2)"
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
    ;;
  linux.without_dpkg_dev)
    # The README's commands on a machine without dpkg-dev, GoogleTest and Google Benchmark: the
    # run command prints the report, with the page dated by CHANGELOG.md's entry for the version,
    # and release_archive stops, naming dpkg-dev; the test command stops, naming GoogleTest's
    # package, and passes once it is installed. Nothing is printed before a skip.
    skip_unless_hiding
    start_copies
    copy_sources "$work"
    cd "$work"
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
    ! hiding "$(readme_command 2)" >test.log 2>&1 ||
      fail "the test command passed without GoogleTest"
    grep -qF libgtest-dev test.log ||
      fail "the test command without GoogleTest did not name libgtest-dev: $(cat test.log)"
    hide=("${hide[-1]}")
    clean_run test.log hiding "$(readme_command 2)"
    skip_where_tests_skipped test.log "without dpkg-dev, the README's test command"
    ;;
  linux.without_emulator | windows.without_emulator)
    # Without the emulator, the program alone builds, and configuring the tests stops, naming
    # the emulator and its package. An edit of the Windows program's manifest reaches it rebuilt.
    skip_unless_hiding
    start_copies
    copy_sources "$work"
    cd "$work"
    hide=("$(command -v "${EMULATOR%% *}")")
    clean_run program.log hiding "cmake -S . -B build -DBUILD_TESTING=OFF \
      -DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN && cmake --build build --target paridispari"
    ! hiding "cmake -S . -B build-tests -DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN" >tests.log 2>&1 ||
      fail "the tests were configured without ${hide[0]}"
    # CMake folds the message's lines.
    tr -s '\n ' '  ' <tests.log | grep -Eo 'run under [^ ]+ \(Debian: [^)]*\), which is not' ||
      fail "configuring the tests without ${hide[0]} did not name it and its package: \
$(cat tests.log)"
    if [[ $KIND == windows ]]; then
      sed -i 's|</assembly>|<!-- edited --></assembly>|' src/paridispari.manifest
      clean_run program.log cmake --build build --target paridispari
      wrestool -x --raw --type=24 --name=1 build/paridispari.exe | grep -F 'edited' ||
        fail "the rebuilt program does not hold the edited manifest"
    fi
    ;;
  linux.another_user)
    # The sources, read-only in a path with a space, configured, built, tested and packed under
    # umask 027 by another user, nobody, where this one is root (as in CI), or else by this one:
    # the same archive, whose own checks pass there too. Nothing is printed before a skip.
    runner=(bash -c 'umask 027 && "$@"' _)
    start_copies
    work=$(mktemp -d)
    trap 'chmod -R u+w "$work" && rm -rf "$work"' EXIT
    chmod 755 "$work"
    copy_sources "$work/read-only sources"
    chmod -R a-w "$work/read-only sources"
    build="$work/built as another user"
    mkdir "$build"
    if ((EUID == 0)); then
      chown nobody:nogroup "$build"
      runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${runner[@]}")
    fi
    clean_run "$build.log" "${runner[@]}" cmake -S "$work/read-only sources" -B "$build" \
      -DBUILD_TESTING=ON -DPARIDISPARI_RELEASE_CHECKS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    clean_run "$build.log" "${runner[@]}" cmake --build "$build"
    clean_run "$build-tests.log" "${runner[@]}" ctest --test-dir "$build" --output-on-failure \
      --no-tests=error -LE release
    expect_packs_archive "$build" "${runner[@]}"
    clean_run "$build-checks.log" "${runner[@]}" ctest --test-dir "$build" --output-on-failure \
      --no-tests=error -L release_archive
    skip_where_tests_skipped "$build-tests.log" "As another user, the tests"
    skip_where_tests_skipped "$build-checks.log" "As another user, the archive's checks"
    ;;
  linux.program) linux_program ;;
  windows.program) windows_program ;;
  linux.documents)
    readme=$tree/share/doc/paridispari/README.md
    cmp <(grep -v '^- Windows: ' "$SOURCE_DIR/README.md") "$readme" ||
      fail "$readme is not the README without its Windows line"
    expect_links_inside "$readme"
    expect_run_first "$readme" '- Linux: `bin/paridispari`' '- Windows: '
    for document in LICENSE CHANGELOG.md; do
      cmp "$SOURCE_DIR/$document" "$tree/share/doc/paridispari/$document"
    done
    while read -r notice copied; do
      cmp "$copied" "$tree/share/doc/paridispari/$notice" ||
        fail "$tree/share/doc/paridispari/$notice is not $copied"
    done < <(notices)
    glibc=glibc-$(package_version)-source.tar
    notice=$tree/share/doc/paridispari/third-party/glibc.txt
    [[ ! -e $notice ]] || grep -F "$glibc" "$notice" ||
      fail "$notice does not name its source, $glibc"
    # Every package and version that it names: the C library's package, as linked, and the
    # version of glibc-source.
    if [[ -e $notice ]]; then
      libc=$(libc_package "$MAP")
      diff <(echo "${libc%%:*}") <(grep -o 'libc6-dev[a-z0-9-]*' "$notice" | sort -u) ||
        fail "$notice: expected to name the package linked (<), found those (>)"
      diff <(echo "$GLIBC_VERSION") <(grep -oE '[0-9]+\.[0-9]+-[0-9]([^ ]*[0-9a-z])?' "$notice" |
        sed 's/-source\.tar$//' | sort -u) ||
        fail "$notice: expected to name glibc-source's version (<), found those (>)"
    fi
    # The files that it says are beside it are.
    for named in $(grep -o '[^ ]*/copyright\|common-licenses/[^ ]*' "$notice" 2>/dev/null ||
      true); do
      [[ -f ${notice%/*}/$named ]] || fail "$notice names $named, which is not beside it"
    done
    ;;
  windows.documents)
    # Text that Notepad reads on every Windows the program runs on.
    for document in README.md LICENSE CHANGELOG.md; do
      text=$tree/${document%.md}.txt
      bom=$(head -c3 "$text" | od -An -tx1 | tr -d ' \n')
      [[ $bom == efbbbf ]] || fail "$text: expected a UTF-8 byte order mark, ef bb bf, found: $bom"
      diff <(grep -v '^- Linux: ' "$SOURCE_DIR/$document" | as_windows_text) "$text" ||
        fail "$text is not $document, without a Linux line, as Windows text (<), but (>)"
    done
    while read -r notice copied; do
      cmp <(as_windows_text <"$copied") "$tree/$notice.txt" ||
        fail "$tree/$notice.txt is not $copied as Windows text"
    done < <(notices)
    expect_run_first "$tree/README.txt" '- Windows: `bin\paridispari.exe`' '- Linux: '
    ;;
  source.documents)
    expect_links_inside "$tree/README.md"
    expect_links_inside "$tree/docs/development.md"
    ;;
  linux.manual_page)
    # Versioned and dated, clean for groff, named for whatis as lexgrog reads it, within 80
    # columns, and showing the report as the program prints it.
    page=$tree/share/man/man1/paridispari.1
    expect_versioned_page "$page"
    expect_failure grep . <(groff -man -ww -z "$page" 2>&1)
    lexgrog "$page" | grep '"paridispari - ' || fail "$page: whatis would not read its NAME section"
    expect_failure grep -E '^.{81}' <(MANWIDTH=80 man -l "$page")
    while IFS= read -r line; do
      grep -m1 -xF "$line" <(MANWIDTH=80 man -l "$page" | sed 's/^ *//') ||
        fail "$page does not show the line that the program prints: $line"
    done < <(printed_report "$tree/bin/paridispari")
    ;;
  source.changelogs)
    # Both name the project's version, released, on the day of the release in UTC.
    changelog=$SOURCE_DIR/debian/changelog
    top=$(dpkg-parsechangelog -l "$changelog" -S Version)-$(dpkg-parsechangelog -l "$changelog" \
      -S Distribution)
    [[ $top == "$VERSION-1-"* && $top != *-UNRELEASED ]] ||
      fail "debian/changelog's top entry is $top, not $VERSION-1 released"
    time=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
    [[ -n $time ]] || fail "debian/changelog's top entry gives no date that dpkg reads"
    heading="## $VERSION - $(date -u -d "@$time" +%F)"
    top=$(grep -m1 '^## [0-9]' "$SOURCE_DIR/CHANGELOG.md")
    [[ $top == "$heading" ]] || fail "CHANGELOG.md's top entry is $top, not $heading"
    ;;
  deb.contents)
    unpack "$(deb)" usr/bin/paridispari usr/share/man/man1/paridispari.1.gz \
      usr/share/lintian/overrides/paridispari \
      usr/share/doc/paridispari/{README.md.gz,changelog.Debian.gz,changelog.gz,copyright}
    ;;
  deb.lintian) lintian --fail-on error,warning "$(deb)" ;;
  deb.documents)
    readme=$UNPACKED/usr/share/doc/paridispari/README.md
    gzip -dc "$readme.gz" >"$readme"
    expect_links_inside "$readme"
    expect_run_first "$readme" '- `paridispari`, and its manual page: `man paridispari`' 'unpacked'
    expect_readme_report "$readme" "$UNPACKED/usr/bin/paridispari"
    ;;
  deb.nocheck)
    # Under nocheck the package needs no GoogleTest: dpkg-checkbuilddeps, reading a copy of
    # dpkg's database without libgtest-dev, asks for it only without nocheck. Built so as the
    # guide says, in a git checkout with GoogleTest hidden, it is the same bytes, and git then
    # sees nothing new in the checkout.
    skip_unless_hiding
    start_copies
    mkdir -p "$work/admin"
    awk -v RS= -v ORS='\n\n' '!/^Package: libgtest-dev\n/' /var/lib/dpkg/status \
      >"$work/admin/status"
    (cd "$SOURCE_DIR" && dpkg-checkbuilddeps --admindir="$work/admin" -P nocheck)
    ! (cd "$SOURCE_DIR" && dpkg-checkbuilddeps --admindir="$work/admin") 2>"$work/deps.log" ||
      fail "dpkg-checkbuilddeps asked for nothing without nocheck"
    grep libgtest-dev "$work/deps.log" || fail "dpkg-checkbuilddeps did not name libgtest-dev"
    command=$(grep -m1 -o 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage .*' \
      "$SOURCE_DIR/docs/development.md") ||
      fail "docs/development.md gives no nocheck dpkg-buildpackage command"
    copy_sources "$work/paridispari"
    commit_all "$work/paridispari" nocheck
    cd "$work/paridispari"
    mapfile -t hide < <(gtest_files)
    clean_run "$work/build.log" hiding "$command"
    expect_same_file "$work/$(basename "$(deb)")" "$(deb)"
    status=$("$GIT" status --porcelain --ignored=no)
    [[ -z $status ]] || fail "the package's build left in the checkout what git sees: $status"
    ;;
  deb.undated)
    # With its top entry's trailer broken, the source release configures without a warning,
    # quoting in one status line what dpkg says, with its line, and builds an undated page. Every
    # release target then stops, and so does the package's build, quoting it too.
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
    ;;
  *) fail "no check $check is known for a release file of the kind $KIND" ;;
esac
echo "$KIND $check: passed"
