# The bills of materials of the archives and the .deb: each field held to the build by the
# check's own reading, and the document read by CycloneDX's own tools.
# shellcheck shell=bash
# shellcheck disable=SC2153 # VERSION comes from the build, through run.sh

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
# version VERSION ("" for none): a + in the name or the version as %2B, as the purl specification
# writes every character outside its permitted ones.
purl() {
  local version=${3//+/%2B}
  echo "pkg:deb/debian/${1//+/%2B}${version:+@$version}?arch=$2&distro=debian-12"
}

# Prints the package URL of the installed Debian package PACKAGE (a name, with :architecture
# where several can be installed), of the version installed unless told another VERSION ("" for
# none).
purl_of() {
  local name arch version
  # shellcheck disable=SC2016 # dpkg-query's own format
  read -r name arch version < <(dpkg-query -W -f '${Package} ${Architecture} ${Version}\n' "$1")
  purl "$name" "$arch" "${2-$version}"
}

# Prints each part that the program of the map MAP took from outside its build, by the check's own
# reading of the map, as "PACKAGE|NAME|PATH|MEMBER": its Debian package without the architecture,
# its name as the documents give it (libc.a(fileops.o), crt1.o), and where it was taken from.
map_parts() {
  local archive member owner
  local -A owners=()
  local -A real=()
  sed -n -e 's/^\(\/[^(]*\.a\)(\([^)]*\)).*/\1 \2/p' -e 's/^LOAD \(\/.*\.o\)$/\1/p' "$1" |
    while read -r archive member; do
      [[ -n ${real[$archive]:-} ]] || real[$archive]=$(realpath "$archive")
      archive=${real[$archive]}
      owner=${owners[$archive]:-}
      [[ -n $owner ]] || owner=$(owner_of "$archive")
      owners[$archive]=$owner
      echo "${owner%%:*}|${archive##*/}${member:+($member)}|$archive|$member"
    done | sort -u
}

# Prints the path in MinGW-w64's source of the part that the object, or the MEMBER of the archive,
# ARCHIVE is, as the debug information of its first compilation unit names it, or nothing.
debug_path() {
  if [[ -n $2 ]]; then ar p "$1" "$2" >"$UNPACKED/part.o"; else cp "$1" "$UNPACKED/part.o"; fi
  objdump --dwarf=info "$UNPACKED/part.o" 2>/dev/null |
    awk '/DW_AT_name/ && !named { sub(/.*: /, ""); sub(/^\.\//, ""); print; named = 1 }'
}

# Prints the Files stanzas of the machine-readable copyright file COPYRIGHT, one a line: its
# patterns, then a tab and its licence as SPDX names it.
files_stanzas() {
  awk -v RS= '{
      files = ""; licence = ""; n = split($0, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^Files:/) { field = "files"; files = substr(lines[i], 7) }
        else if (lines[i] ~ /^License:/) { field = ""; licence = substr(lines[i], 9) }
        else if (lines[i] ~ /^[^ \t]/) field = ""
        else if (field == "files") files = files " " lines[i]
      }
      if (files != "") print files "\t" licence
    }' "$1" | while IFS=$'\t' read -r files licence; do
      printf '%s\t%s\n' "$files" "$(spdx_names "$licence")"
    done
}

# Prints the Debian licence names of a License field as one SPDX expression.
spdx_names() {
  local names
  names=$(tr -s ' ' '\n' <<<"$1" | grep -v -x -e '' | sed -e 's/^expat$/MIT/' \
    -e 's/^BSD-2-clause-NetBSD$/BSD-2-Clause/; s/^BSD-3-clause\(-.*\)\{0,1\}$/BSD-3-Clause/' \
    -e 's/^\(L\{0,1\}GPL\)-\([0-9]\)+$/\1-\2.0-or-later/; s/^LGPL-2\.1+$/LGPL-2.1-or-later/' \
    -e 's/^\(Cygwin\|David-Gay\|Keith-Marshall\|Lucent\|Permissive-Sun\)$/LicenseRef-\1/' \
    -e 's/^\(public-domain.*\)$/LicenseRef-\1/' -e 's/^and$/AND/; s/^or$/OR/' | paste -sd' ')
  if [[ $names == *" OR "* ]]; then echo "($names)"; else echo "$names"; fi
}

# Prints the licence that the last Files stanza of the lines STANZAS that names PATH gives it.
stanza_licence() {
  local files licence found="" pattern
  local -a patterns
  while IFS=$'\t' read -r files licence; do
    read -ra patterns <<<"$files"
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053 # the stanza's pattern, as a glob
      if [[ $2 == $pattern ]]; then found=$licence; fi
    done
  done <<<"$1"
  echo "$found"
}

# Prints what the copyright file of each Debian package PACKAGE declares for it as a whole, as
# "PACKAGE<tab>LICENCE": where it is machine-readable, the licence of its Files: * stanza, else
# the licence that licensecheck reads in its first paragraph that says what is free software.
declared_licences() {
  local package copyright into=$UNPACKED/declared
  rm -rf "$into" && mkdir -p "$into"
  for package; do
    copyright=/usr/share/doc/$package/copyright
    if head -n1 "$copyright" | grep -q '^Format: '; then
      printf '%s\t%s\n' "$package" "$(files_stanzas "$copyright" |
        awk -F'\t' '$1 ~ /^ *\* *$/ { licence = $2 } END { print licence }')"
    else
      awk -v RS= '/is free software; you can redistribute/ { print; exit }' "$copyright" \
        >"$into/$package.txt"
    fi
  done
  # Given several files, licensecheck reads only those whose names --check matches.
  (cd "$into" && find . -name '*.txt' | sed 's#^\./##' | LC_ALL=C sort |
    xargs -r licensecheck --check='\.txt$' --shortname-scheme=spdx |
    sed -e 's/\.txt: /\t/' -e 's/\t\*No copyright\* /\t/')
}

# Prints the words of the first 80 lines of each FILE, where its notice is, as "FILE<US>WORDS<RS>":
# each apart by one space, without its comments' leading marks.
notice_words() {
  awk 'function flush() { if (file != "") { gsub(/[ \t]+/, " ", text); sub(/^ /, "", text)
                          sub(/ $/, "", text); printf "%s\037%s\036", file, text } }
    FNR == 1 { flush(); file = FILENAME; text = "" }
    FNR <= 80 { line = $0; sub(/^[ \t]*(\/\*|\*\/|\*|#|;+|\/\/)?/, "", line)
                sub(/\*\/[ \t]*$/, "", line); text = text " " line }
    END { flush() }' "$@"
}

# Starts the check's own reading of the sources of glibc and GCC that the parts of the bill of
# materials BOM name, written to $UNPACKED/parts: a copy of each from its tarball, with glibc's
# crti.S for its permission to link where BOM names it, and licensecheck's reading of each, in
# $UNPACKED/TREE.read. Both tarballs at once, beside the rest of the check: expect_parts waits.
reading_jobs=()
start_reading_sources() {
  local bom=$1 tree tarball top
  local -a sources
  jq -r '.components[0].components[] | .name as $package | .components[] | [$package, .name,
      ([.properties[] | select(.name == "paridispari:source") | .value] | join(" ")),
      (.licenses[0].expression // "-"),
      ([.properties[] | select(.name == "paridispari:note") | .value] | join(" "))] |
    join("\u001f")' "$bom" >"$UNPACKED/parts"
  for tree in glibc gcc; do
    tarball=$(ls /usr/src/glibc/glibc-*.tar.xz 2>/dev/null)
    [[ $tree == glibc ]] || tarball=$(ls /usr/src/gcc-12/gcc-*.tar.xz 2>/dev/null)
    mapfile -t sources < <({ cut -d$'\037' -f3 "$UNPACKED/parts" | tr ' ' '\n'
      ! grep -q '"GCC-exception-2.0-note"' "$bom" || echo glibc/sysdeps/x86_64/crti.S
    } | sed -n "s#^$tree/##p" | LC_ALL=C sort -u)
    rm -rf "${UNPACKED:?}/$tree" "$UNPACKED/$tree.read" && mkdir -p "$UNPACKED/$tree"
    ((${#sources[@]})) || continue
    (
      top=$(tar -tf "$tarball" | head -n1 || true)
      tar -xf "$tarball" -C "$UNPACKED/$tree" --strip-components=1 --no-same-owner \
        "${sources[@]/#/${top%%/*}/}" ||
        fail "$bom: the parts name sources that $tarball does not hold"
      cd "$UNPACKED/$tree" && licensecheck --shortname-scheme=spdx --lines=80 "${sources[@]}" |
        sed -e 's/: /\t/' -e 's/ with [^ ]* exception$//' \
          -e 's# and/or # AND #g; s/ and / AND /g' >"$UNPACKED/$tree.read"
    ) &
    reading_jobs+=($!)
  done
}

# Fails unless the bill of materials BOM names every part that the program of the map MAP took,
# under its package, each with a licence that the check reads in the part's sources itself, or a
# note that says why it has none; each package's concluded licence is its parts', and its declared
# licence its copyright file's.
expect_parts() {
  local bom=$1 map=$2 package name sources expression note source tree reading term found base
  local file id text expected path archive member notice word previous
  local -a terms ids words packages
  local -A readings=() texts=() stanzas_of=() notices=() declared_of=()
  map_parts "$map" >"$UNPACKED/map-parts"
  cut -d'|' -f1,2 "$UNPACKED/map-parts" | LC_ALL=C sort -u >"$UNPACKED/expected-parts"
  jq -r '.components[0].components[] | .name as $package | .components[] |
    "\($package)|\(.name)"' "$bom" | LC_ALL=C sort >"$UNPACKED/found-parts"
  diff "$UNPACKED/expected-parts" "$UNPACKED/found-parts" ||
    fail "$bom: expected the parts that the map lists (<), found those (>)"
  for job in "${reading_jobs[@]}"; do wait "$job"; done
  for tree in glibc gcc; do
    [[ -f $UNPACKED/$tree.read ]] || continue
    while IFS=$'\t' read -r file reading; do
      readings[$tree/$file]=${reading#\*No copyright\* }
    done <"$UNPACKED/$tree.read"
    while IFS=$'\037' read -r -d $'\036' file text; do
      notices[$tree/$file]=$text
    done < <(cd "$UNPACKED/$tree" && mapfile -t files < <(find . -type f | sed 's#^\./##') &&
      notice_words "${files[@]}")
  done
  # The words that name each exception and LicenseRef in a notice: GCC's runtime library
  # exception, by its name; the others, by their texts.
  while IFS=$'\t' read -r id text; do texts[$id]=$text; done < <(jq -r '
    .components[0].components[] | .licenses[].expressionDetails[]? | [.licenseIdentifier,
      (.text.content | gsub("\\s+"; " ") | sub("^ "; "") | sub(" $"; ""))] | join("\t")' "$bom")
  [[ -z ${texts[GCC-exception-3.1]:-} ]] ||
    texts[GCC-exception-3.1]="GCC Runtime Library Exception, version 3.1"
  while IFS=$'\037' read -r package name sources expression note; do
    if [[ $expression == - ]]; then
      [[ -n $note ]] || fail "$bom: the component $package: its part $name has no licence and" \
        "no note that says why"
      continue
    fi
    if [[ $sources != glibc/* && $sources != gcc/* ]]; then
      # A MinGW-w64 part: the licence of its path by the package's copyright file.
      read -r archive member < <(awk -F'|' -v name="$name" '$2 == name { print $3, $4 }' \
        "$UNPACKED/map-parts")
      path=$(debug_path "$archive" "$member")
      [[ $path == "$sources" ]] || fail "$bom: the component $package: its part $name is built" \
        "from $path, by its debug information, not $sources"
      [[ -n ${stanzas_of[$package]:-} ]] ||
        stanzas_of[$package]=$(files_stanzas "/usr/share/doc/$package/copyright")
      expected=$(stanza_licence "${stanzas_of[$package]}" "$path")
      [[ $expression == "$expected" ]] || fail "$bom: the component $package: its part $name," \
        "built from $path, has the licence $expression, where its copyright file gives $expected"
      continue
    fi
    # Each licence that licensecheck reads in a source is the part's, and so is each permission
    # that its notice adds; each term of the part's licence is one that licensecheck reads, with an
    # exception or a permission whose text is the source's.
    # The exceptions and LicenseRefs that the part's licence names.
    ids=() previous=""
    read -ra words <<<"${expression//[()]/}"
    for word in "${words[@]}"; do
      [[ $previous != WITH && $word != LicenseRef-* ]] || ids+=("$word")
      previous=$word
    done
    base=""
    for source in $sources; do
      notice=${notices[$source]}
      if [[ $notice == *"In addition to the permissions in the GNU"* ||
        $notice == *"As a special exception"* || $notice == *"Under Section 7 of GPL version 3"* ]]
      then
        found=""
        for id in "${ids[@]}"; do
          text=${texts[$id]:-}
          [[ -z $text || $notice != *"$text"* ]] || found=$id
        done
        [[ -n $found ]] || fail "$bom: the component $package: its part $name leaves out the" \
          "permission that the notice of $source adds to its licence"
      fi
      reading=${readings[$source]:-}
      [[ -n $reading ]] || fail "$bom: the component $package: licensecheck read nothing in $source"
      [[ $reading != UNKNOWN ]] || continue
      base+=" AND $reading"
      for term in ${reading// AND / }; do
        [[ " $expression " =~ (^| )$term( |$) ]] || fail "$bom: the component $package: its part" \
          "$name leaves out $term, which licensecheck reads in $source"
      done
    done
    IFS=$'\t' read -ra terms <<<"${expression// AND /$'\t'}"
    for term in "${terms[@]}"; do
      id=${term#* WITH }
      [[ $term == *" WITH "* || $term == LicenseRef-* ]] || id=""
      if [[ -z $id ]]; then
        [[ -z $base || " $base " == *" $term "* ]] || fail "$bom: the component $package: its" \
          "part $name has the licence $term, which licensecheck reads in none of $sources"
        continue
      fi
      [[ $term != *" WITH "* || -z $base || " $base " == *" ${term%% WITH *} "* ]] ||
        fail "$bom: the component $package: its part $name has ${term%% WITH *}, which" \
          "licensecheck reads in none of $sources"
      [[ -n ${texts[$id]:-} ]] || fail "$bom: the component $package has no text of $id"
      text=${texts[$id]}
      found=""
      for source in $sources; do
        [[ ${notices[$source]} != *"$text"* ]] || found=$source
      done
      [[ -n $found || -z $base ]] || fail "$bom: the component $package: the text of $id, which" \
        "its part $name names, is in none of its sources, $sources"
    done
  done <"$UNPACKED/parts"
  # Each package's concluded licence is that of its parts, each term once; and its declared one
  # is its copyright file's.
  mapfile -t packages < <(jq -r '.components[0].components[].name' "$bom")
  while IFS=$'\t' read -r package text; do declared_of[$package]=$text; done < <(
    declared_licences "${packages[@]}")
  while IFS=$'\t' read -r package concluded declared; do
    expected=$(awk -F'\037' -v package="$package" '$1 == package && $4 != "-" { print $4 }' \
      "$UNPACKED/parts" | sed 's/ AND /\n/g' | LC_ALL=C sort -u | paste -sd'\t' |
      sed 's/\t/ AND /g')
    [[ $concluded == "$expected" ]] || fail "$bom: the component $package: its concluded" \
      "licence is $concluded, where its parts' are $expected"
    expected=${declared_of[$package]:-}
    [[ $declared == "$expected" ]] || fail "$bom: the component $package: its declared licence" \
      "is $declared, where its copyright file declares $expected"
  done < <(jq -r '.components[0].components[] | [.name, ([.licenses[] |
    select(.acknowledgement == "concluded") | .expression] | first // ""),
    (.licenses[] | select(.acknowledgement == "declared") | .expression)] | join("\t")' "$bom")
  # The MinGW-w64 runtime that a Windows program holds is under no GPL and no LGPL, by identifier
  # or by text.
  ! jq -r '.components[0].components[] | select(.name | startswith("mingw-w64-")) | .name as $name
    | .licenses[] | select(.acknowledgement == "concluded") | (.expression | select(test("GPL"))),
      (.expressionDetails[]? | select(.text.content | test("General Public License"))
        | .licenseIdentifier) | "\($name): \(.)"' "$bom" | grep . ||
    fail "$bom: the MinGW-w64 runtime's concluded licences above name a GPL or an LGPL"
}

# Prints the text of the licence NAME in the machine-readable copyright file COPYRIGHT: the lines
# after the first "License: NAME" that has any, each without its leading blank and a lone dot.
licence_text() {
  awk -v name="$2" '
    text && /^[ \t]/ { line = $0; sub(/^ \.?/, "", line); print line; printed = 1; next }
    text && printed { exit }
    text { text = 0 }
    $0 == "License: " name { text = 1 }' "$1"
}

# Prints each file that the release file RELEASE holds, a .tar.gz, a .zip or a .deb, as its path
# in it and the SHA-256 that sha256sum gives it once unpacked, one a line.
held_files() {
  local into=$UNPACKED/held path
  rm -rf "$into"
  mkdir -p "$into"
  if [[ $1 == *.deb ]]; then dpkg-deb -x "$1" "$into"
  else (cd "$into" && cmake -E tar xf "$1"); fi
  (cd "$into" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r path; do
    echo "$path $(sha256 "$path")"
  done)
}

# Prints the distribution as a bill of materials names it as a supplier: its name and its home
# page, as fields.
distribution() {
  fields "$(sed -n 's/^NAME="\(.*\)"$/\1/p' /etc/os-release)" \
    "$(sed -n 's/^HOME_URL="\(.*\)"$/\1/p' /etc/os-release)"
}

# Fails unless the tools that the bill of materials BOM lists at the jq path WHERE, which WHAT
# names, are the Debian packages of the programs TOOLS: each its purl, type, name, version and
# supplier, the distribution with the package's maintainer.
expect_tools() {
  local bom=$1 where=$2 what=$3 tool package package_name maintainer distribution
  shift 3
  distribution=$(distribution)
  for tool; do package_of "$(command -v "$tool")"; done | sort -u | while read -r package; do
    # shellcheck disable=SC2016 # dpkg-query's own format
    IFS='|' read -r package_name maintainer < <(dpkg-query -W -f '${Package}|${Maintainer}\n' \
      "$package")
    fields "$(purl_of "$package")" application "$package_name" "$(package_version "$package")" \
      "$distribution" "$maintainer"
  done | sort >"$UNPACKED/expected-tools"
  diff "$UNPACKED/expected-tools" <(jq -r "$bom_fields $where"' | [.purl, .type, .name, .version,
    (.supplier | who)] | join("|")' "$bom" | sort) ||
    fail "$bom: expected the tools that $what (<), found those (>)"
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
# release, with its serial number from its own content and debian/control's maintainer as
# its author; RELEASE, of version FILE_VERSION, and its program PROGRAM (the path in it, unpacked
# in $UNPACKED) by their hashes, both supplied by that maintainer; as its components paridispari,
# the packages linked in by the map MAP, each with its licence, source and supplier, and the
# EXTERNAL packages that it loads (name:arch|range lines), if any; as its formulation the packages
# of TOOLS, the programs that built it, and as its tools those of CMake and jq, which wrote it;
# every purl canonical; what each component depends on; and which of those lists are complete.
expect_bill_of_materials() {
  local release=$1 file_version=$2 program=$3 map=$4 external=$5 bom=$1.cdx.json
  shift 5
  local linked package expected found package_name source_name source_version
  local built_using purl maintainer name hash ours distribution refs format ancestors problems
  local ref
  expect_published "$bom"
  # Every field that the document promises, each named where it is missing, before any is read.
  problems=$(jq -r -f "$SOURCE_DIR/tests/release/document_fields.jq" "$bom") ||
    fail "$bom: jq reads no document there"
  [[ -z $problems ]] || fail "$bom: these fields are missing or of another type:"$'\n'"$problems"
  start_reading_sources "$bom"
  name=${release##*/}
  hash=$(sha256 "$release")
  ours=$(sed -n 's/^Maintainer: //p' "$SOURCE_DIR/debian/control")
  ours=$(fields "${ours% <*}" "" "$ours")
  distribution=$(distribution)
  found=$(jq -r '[."$schema", .bomFormat, .specVersion, .version, .serialNumber,
    .metadata.timestamp, (.metadata.authors | map("\(.name) <\(.email)>") | join(","))] |
    join(" ")' "$bom")
  expected="http://cyclonedx.org/schema/bom-1.7.schema.json CycloneDX 1.7 1"
  expected+=" urn:uuid:$(uuid5 "$(jq -S -c 'del(.serialNumber)' "$bom")")"
  expected+=" $(date -u -d "@$EPOCH" +%Y-%m-%dT%H:%M:%SZ)"
  expected+=" ${ours##*|}"
  [[ $found == "$expected" ]] ||
    fail "$bom: expected the document $expected, dated by the release, found $found"
  found=$(jq -r "$bom_fields"' [(.metadata.lifecycles | map(.phase) | join(","))] +
    (.metadata.component | [.type, .["bom-ref"], .name, .version, hashes, .purl,
      (.supplier | who)]) | join(" ")' "$bom")
  expected="build file $name $name $file_version SHA-256:$hash"
  expected+=" pkg:generic/paridispari@$file_version?checksum=sha256:$hash $ours"
  [[ $found == "$expected" ]] ||
    fail "$bom: expected to describe, in its build, $expected, found $found"
  # The files that the release file holds, each with its hash once unpacked: the program, and the
  # rest, each a file of its own.
  diff <(held_files "$release") <(jq -r "$bom_fields"' (.components[0] |
    "\(.evidence.occurrences[0].location) \(hashes)"), (.components[] | select(.type == "file") |
    "\(.name) \(hashes)")' "$bom" | sed 's/ SHA-256:/ /' | LC_ALL=C sort) ||
    fail "$bom: expected the files that $name holds (<), found those (>)"
  found=$(jq -r "$bom_fields"' .components[0] | [.type, .["bom-ref"], .name, .version, .purl,
    hashes, (.licenses | map(.expression) | join(",")),
    (.externalReferences | map("\(.type):\(.url)") | join(",")),
    (.evidence.occurrences | map(.location) | join(",")), (.supplier | who)] | join(" ")' "$bom")
  expected="application paridispari paridispari $VERSION pkg:generic/paridispari@$VERSION"
  expected+=" SHA-256:$(sha256 "$UNPACKED/$program")"
  expected+=" $(head -n1 "$SOURCE_DIR/LICENSE" | sed 's/ License$//')"
  expected+=" source-distribution:paridispari-$VERSION.tar.gz $program $ours"
  [[ $found == "$expected" ]] || fail "$bom: expected the program $expected, found $found"
  # The packages linked in, each at the version installed, with its licence, its sources (the
  # one that dpkg names, then the one that its Built-Using names, where that is another), each
  # supplied by the distribution, its maintainer and, for glibc, the C library's source release.
  linked=$(linked_packages "$map")
  : >"$UNPACKED/expected-refs"
  : >"$UNPACKED/linked-refs"
  # shellcheck disable=SC2016 # dpkg-query's own format
  format='${Package}|${source:Package}|${source:Version}|${Built-Using}|${Maintainer}\n'
  for package in $linked; do
    IFS='|' read -r package_name source_name source_version built_using maintainer < <(
      dpkg-query -W -f "$format" "$package")
    ancestors="library $source_name $source_version $(purl "$source_name" source \
      "$source_version") $distribution|"
    if [[ $built_using =~ ^([^ ]+)\ \(=\ ([^\)]+)\) &&
      "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" != "$source_name $source_version" ]]; then
      ancestors+=",library ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $(purl "${BASH_REMATCH[1]}" \
        source "${BASH_REMATCH[2]}") $distribution|"
    fi
    purl=$(purl_of "$package")
    echo "$purl" | tee -a "$UNPACKED/linked-refs" >>"$UNPACKED/expected-refs"
    fields "$purl" "$purl" library "$package_name" "$(package_version "$package")" required \
      "Linked statically: the program holds parts of it." "$distribution" "$maintainer" \
      "$ancestors" \
      "$({ [[ $source_name != glibc ]] || echo "source-distribution:glibc-$GLIBC_VERSION-source.tar"
        # A Debian package ships no licence texts of its own: its document says where they are.
        [[ $KIND != deb ]] || echo "license:file:///usr/share/doc/$package_name/copyright"
      } | paste -sd,)"
  done | sort >"$UNPACKED/expected-packages"
  jq -r "$bom_fields"' .components[0].components[] | [.purl, .["bom-ref"],
    .type, .name, .version, .scope, .description, (.supplier | who),
    (.pedigree.ancestors | map("\(.type) \(.name) \(.version) \(.purl) \(.supplier | who)") |
      join(",")),
    (.externalReferences // [] | map("\(.type):\(.url)") | join(","))] | join("|")' "$bom" |
    sort -u >"$UNPACKED/found-packages"
  diff "$UNPACKED/expected-packages" "$UNPACKED/found-packages" ||
    fail "$bom: expected the packages that the program links (<), found those (>)"
  # What the program holds of each, part by part, and their licences.
  expect_parts "$bom" "$map"
  # The release file, under the licences of paridispari and of all that its program holds.
  expected=$({ echo MIT; jq -r '.components[0].components[].licenses[] |
      select(.acknowledgement == "concluded") | .expression' "$bom" | sed 's/ AND /\n/g'; } |
    LC_ALL=C sort -u | paste -sd'|' | sed 's/|/ AND /g')
  found=$(jq -r '.metadata.component.licenses | map(.expression) | join(",")' "$bom")
  [[ $found == "$expected" ]] ||
    fail "$bom: expected the release file's licence $expected, found $found"
  jq -e '.metadata.component.licenses[0].expressionDetails // [] ==
    ([.components[0].components[].licenses[].expressionDetails[]?] |
      unique_by(.licenseIdentifier))' "$bom" >/dev/null ||
    fail "$bom: the release file's licence texts are not those of its packages' licences"
  # Every LicenseRef of a package's copyright file with its text, that of its licence's stanza.
  jq -r '.components[0].components[] | .name as $package | .licenses[].expressionDetails[]? |
    select(.licenseIdentifier | startswith("LicenseRef-") and (endswith("-permission") | not)) |
    "\($package) \(.licenseIdentifier)"' \
    "$bom" | while read -r package ref; do
      diff <(licence_text "/usr/share/doc/$package/copyright" "${ref#LicenseRef-}") \
        <(jq -j --arg package "$package" --arg ref "$ref" '.components[0].components[] |
          select(.name == $package) | .licenses[].expressionDetails[] |
          select(.licenseIdentifier == $ref) | .text.content' "$bom") ||
        fail "$bom: the component $package: the text of its licence $ref (>) is not that of" \
          "'License: ${ref#LicenseRef-}' in its copyright file (<)"
    done
  # And glibc's permission to link its start files: its text is both paragraphs of crti.S's
  # permission, as the check reads them there, each on one line.
  while IFS= read -r -d '' text; do
    diff <(sed -n '/In addition to the permissions/,/^ *exception\.$/p' \
      "$UNPACKED/glibc/sysdeps/x86_64/crti.S" | awk -v RS= -v ORS='\n\n' '{ $1 = $1; print }' |
      sed '$d') <(printf '%s' "$text") ||
      fail "$bom: the text of glibc's permission to link (>) is not crti.S's (<)"
  done < <(jq -j '.components[0].components[].licenses[].expressionDetails[]? |
      select(.licenseIdentifier == "GCC-exception-2.0-note") | .text.content + "\u0000"' "$bom")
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
  # The tools that built the release file, and those that wrote the document, CMake (the one
  # that the build ran) and jq, each at the version installed, supplied by Debian and its
  # maintainer.
  expect_tools "$bom" '.formulation[].components[]' "built it in its formulation" "$@"
  expect_tools "$bom" '.metadata.tools.components[]' "wrote it in its tools" \
    "$(sed -n 's/^CMAKE_COMMAND:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")" jq
  # What each component depends on: the file on the program, the program on every package, each
  # package on what the link does not tell, and so a list of its own that is not known complete;
  # the lists of the file's files, the program's packages and each linked package's parts are.
  refs=$(LC_ALL=C sort "$UNPACKED/expected-refs")
  diff <({ echo "$name -> paridispari"; echo "paridispari -> $(paste -sd' ' <<<"$refs")"
      awk '{ print $0 " -> " }' <<<"$refs"; } | sort) \
    <(jq -r '.dependencies[] | "\(.ref) -> \(.dependsOn | sort | join(" "))"' "$bom" | sort) ||
    fail "$bom: expected the dependencies (<), found those (>)"
  linked=$(LC_ALL=C sort "$UNPACKED/linked-refs")
  diff <(echo "complete $name,paridispari,${linked//$'\n'/,} $(printf '%s\n' "$name" paridispari |
      LC_ALL=C sort | paste -sd,)"; echo "unknown  $(paste -sd, <<<"$refs")") \
    <(jq -r '.compositions[] | "\(.aggregate) \(.assemblies // [] | join(","))" +
      " \(.dependencies | sort | join(","))"' "$bom") ||
    fail "$bom: expected the compositions (<), found those (>)"
  # Every purl as the purl specification writes it: its permitted characters, and the rest
  # percent-encoded.
  ! jq -r '.. | .purl? // empty' "$bom" | grep -v "^pkg:[a-z]*/[A-Za-z0-9.~_%:/@?=&#-]*$" ||
    fail "$bom: the purls above hold characters that the purl specification percent-encodes"
  echo "$bom: every field as the build made it"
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
