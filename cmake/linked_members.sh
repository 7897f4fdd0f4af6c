#!/bin/bash
# shellcheck disable=SC2016 # Make's $(...) and ${...}, which sed and the patterns read as they are
# Names each part that a program's link took from outside its build, each archive member and each
# object, with the source files it was built from and the licence that their notices give.
#
#   linked_members.sh MAP OUT SOURCES GLIBC_TARBALL GCC_TARBALL
#
# MAP is the linker's map; OUT a folder of the run's own; SOURCES, where it is not empty, a folder
# that keeps the tarballs unpacked for other runs (several builds may share one), else they are
# unpacked in a temporary folder, outside the build, and removed. Prints one row a part,
# tab-separated, "-" for an empty field: its Debian package, its name (libc.a(fileops.o), or
# crt1.o), its sources (space-separated paths, each under glibc/ or gcc/ for the tarball it is
# read from), its licence as an SPDX expression, and a note.
# A MinGW-w64 part, whose source Debian does not ship, gives as its source the path in MinGW-w64's
# tree that its debug information names, and no licence: the package's copyright file gives that
# path's. A part whose source or licence cannot be named says why in its note. Writes
# OUT/texts.json, the text of each exception and LicenseRef that a licence names, and
# OUT/declared.tsv, "PACKAGE<tab>LICENCE" for each package whose copyright file is free text:
# the licence of the file's first paragraph that says what is free software, as licensecheck
# reads it.
set -euo pipefail
map=$1 scratch=$2 unpacked=$3 glibc_tarball=$4 gcc_tarball=$5
if [[ -z $unpacked ]]; then
  unpacked=$(mktemp -d)
  trap 'rm -rf "$unpacked"' EXIT
fi
here=$(dirname "$(realpath "$0")")
glibc=$unpacked/glibc gcc=$unpacked/gcc
export LC_ALL=C

# Unpacks TARBALL's PATTERNs into SOURCES/FOLDER, once for all the builds that share SOURCES: the
# first unpacks it, under a lock, and stamps it done, and the others take it as it is. PACKAGE is
# the Debian package that installs TARBALL.
unpack() { # TARBALL FOLDER PACKAGE [PATTERN...]
  local tarball=$1 folder=$2 package=$3 into=$unpacked/$2
  shift 3
  if [[ ! -f $tarball ]]; then
    echo "linked_members.sh: the program holds parts of $folder, whose source is read from" \
      "${tarball:-its tarball}, which is missing (Debian: $package)" >&2
    exit 1
  fi
  mkdir -p "$unpacked"
  (
    flock 9
    if [[ ! -f $into.unpacked || $tarball -nt $into.unpacked ]]; then
      rm -rf "$into" "$into.unpacked" && mkdir -p "$into"
      # Neither tests nor documents are read; the owner is the one who unpacks.
      tar -xf "$tarball" -C "$into" --strip-components=1 --no-same-owner \
        --exclude='*/testsuite/*' --exclude='*/doc/*' --exclude='*/po/*' --wildcards "$@"
      touch "$into.unpacked"
    fi
  ) 9>"$into.lock"
}

# The folders that the Implies file FILE names, where they exist.
implied() {
  local x
  [[ -f $1 ]] || return 0
  sed 's/#.*$//' "$1" | tr -s ' \t' '\n' | while read -r x; do
    if [[ -n $x && -d $glibc/sysdeps/$x ]]; then echo "sysdeps/$x"; fi
  done
}

# glibc's sysdeps folders for MACHINE (as its preconfigure names it) and VENDOR, in the order that
# its configure takes them: the folders that the configuration names, each followed by those that
# its Implies files name and then by its parent, and last sysdeps/generic.
glibc_sysdirs() {
  local machine=$1 vendor=$2 tail mach="" names="" name parent b m0 v o m
  local -a configured=() implies before after
  tail=$machine
  while [[ -n $tail ]]; do
    mach+=" /$tail/fpu/multiarch /$tail/fpu /$tail/multiarch /$tail"
    if [[ $tail == */* ]]; then tail=${tail%/*}; else tail=""; fi
  done
  for b in /unix/sysv /unix ''; do for m0 in $mach ''; do for v in "/$vendor" ''; do
    for o in /linux-gnu /linux ''; do for m in $mach ''; do
      [[ -z $m0$b$v$o$m || ! -d $glibc/sysdeps$m0$b$v$o$m ]] ||
        configured+=("sysdeps$m0$b$v$o$m")
    done; done
  done; done; done
  set -- "${configured[@]}"
  while (($#)); do
    name=$1
    shift
    [[ " $names " != *" $name "* ]] || continue
    mapfile -t implies < <(implied "$glibc/$name/Implies")
    mapfile -t before < <(implied "$glibc/$name/Implies-before")
    mapfile -t after < <(implied "$glibc/$name/Implies-after")
    names+=" $name"
    parent=${name%/*}
    [[ $parent != *sysdeps ]] || parent=""
    set -- "${implies[@]}" "$@" "${before[@]}" ${parent:+"$parent"} "${after[@]}"
  done
  echo "$names sysdeps/generic"
}

# Sets found and found_note to the glibc source of the object STEM.o: the first sysdeps folder's
# STEM.S or STEM.c (for libm's m_ objects, its s_ file), where a syscalls.list there does not
# generate it first; else the STEM.c or STEM.S of a subdirectory that the build makes, where
# several hold one, that whose Makefile names it; else the bison grammar STEM.y. Several are all
# named where none is told apart.
glibc_source() {
  local stem=$1 dir try suffix
  local -a candidates=()
  found="" found_note=""
  for dir in $sysdirs; do
    for try in "$stem" "${stem/#m_/s_}"; do
      for suffix in S c; do
        if [[ -n ${glibc_file[$dir/$try.$suffix]:-} ]]; then found=$dir/$try.$suffix; return; fi
      done
    done
    if [[ -n ${glibc_file[$dir/syscalls.list:$stem]:-} ]]; then
      found=sysdeps/unix/syscall-template.S
      found_note="a system call wrapper that glibc's build generates from its line in \
$dir/syscalls.list, built from sysdeps/unix/syscall-template.S"
      return
    fi
  done
  for try in ${glibc_subdir_file[$stem.c]:-} ${glibc_subdir_file[$stem.S]:-}; do
    [[ -z ${glibc_built_subdir[${try%%/*}]:-} ]] || candidates+=("$try")
  done
  for try in "${candidates[@]}"; do
    if ((${#candidates[@]} == 1)) || grep -qw -- "$stem" "$glibc/${try%%/*}/Makefile"; then
      found=$try
      return
    fi
  done
  if ((${#candidates[@]} > 1)); then
    found=${candidates[*]} found_note="one of"
  elif [[ -n ${glibc_subdir_file[$stem.y]:-} ]]; then
    found=${glibc_subdir_file[$stem.y]# } found_note="generated by bison from $found"
  fi
}

# The objects that glibc's csu/Makefile links into the start file PREFIXcrt1.o (crt1.o, Scrt1.o,
# rcrt1.o), by its rule for PREFIX$(start-installed-name), or nothing where it has none.
glibc_start_file_parts() {
  awk -v target="\$(objpfx)$1\$(start-installed-name):" '
       /\\$/ { sub(/\\$/, ""); line = line $0; next }
       { line = line $0; if (index(line, target) == 1 && line !~ /%/) print line; line = "" }' \
    "$glibc/csu/Makefile" | sed 's/^[^:]*://; s/\$(objpfx)//g; s/\.os\{0,1\}\b//g'
}

# Sets found to the GCC sources of the runtime library object NAME.o, in libgcc or libstdc++
# (where libtool renamed it ltN-NAME.o, as it merged two objects of that name into one archive):
# libgcc2.c for the routines that it defines under L<NAME>; the LIB1ASMSRC of the targets whose
# t- files name it among their LIB1ASMFUNCS; crtstuff.c, or the target's own file,
# for crtbegin and crtend; the files of that name; else the file that a libstdc++ Makefile links in
# under that name, from elsewhere in the tree or from among those that its configure chooses from
# (acinclude.m4). Several are each a possible source.
gcc_source() {
  local name=$1 link variable
  found=""
  # libtool renames the second of two objects of one name when it merges them into the library.
  [[ ! $name =~ ^lt[0-9]+-(.*)$ ]] || name=${BASH_REMATCH[1]}
  if [[ $name == _* && -n ${libgcc2_routine[$name]:-} ]]; then
    found=libgcc/libgcc2.c
    return
  fi
  if [[ -n ${lib1_routine[$name]:-} ]]; then
    found=${lib1_routine[$name]# }
    return
  fi
  # aarch64's out-of-line atomics, OPERATION_SIZE_MODEL, each built from one file (t-lse).
  if [[ $name =~ ^([a-z]+)_[0-9]+_[0-9]+$ && -n ${lse_operation[${BASH_REMATCH[1]}]:-} ]]; then
    found=${lse_operation[${BASH_REMATCH[1]}]}
    return
  fi
  case $name in
    crtbegin* | crtend*)
      found="libgcc/crtstuff.c ${gcc_file[cygming-${name%%[TS]}.c]:-}"
      found=${found% }
      return
      ;;
  esac
  found=${gcc_file[$name.c]:-}${gcc_file[$name.cc]:-}${gcc_file[$name.S]:-}
  found=${found# }
  [[ -z $found ]] || return 0
  link=$(awk -v target="$name" '$1 == target ".cc:" || $1 == target ".c:" { on = 1; next }
      on && /LN_S/ { print; exit } on && !/^\t/ { on = 0 }' \
      "$gcc/libstdc++-v3/libsupc++/Makefile.am" "$gcc"/libstdc++-v3/src/c++*/Makefile.am |
    grep -o '[$][({][a-z_]*[})]/[^ ]*' | head -n1 || true)
  case $link in
    '$(toplevel_srcdir)/'*) found=${link#*/} ;;
    '${glibcxx_srcdir}/$('*)
      variable=${link#*\$(}
      variable=${variable%)*}
      found=$(grep -o "\b$variable=config/[^ ]*" "$gcc/libstdc++-v3/acinclude.m4" |
        sed 's#^[^=]*=#libstdc++-v3/#' | sort -u | paste -sd' ')
      ;;
  esac
}

# Prints each FILE's permission, where its notice adds one to its licence, as
# "FILE<US>TEXT<RS>", TEXT as its words stand, its paragraphs apart by a blank line.
permissions() {
  awk '
    function flush() { sub(/\n+$/, "", text); if (text != "") printf "%s\037%s\036", file, text
                       on = 0; text = ""; gap = 0; done = 1 }
    FNR == 1 { if (file != "" && !done) flush(); file = FILENAME; done = 0 }
    done { next }
    /In addition to the permissions in the GNU|As a special exception|Under Section 7 of GPL/ {
      on = 1 }
    on && /distributed in the hope|You should have received/ { flush(); next }
    on && /\*\// { sub(/\*\/.*/, ""); last = 1 }
    on { line = $0; gsub(/^[ \t]*(\/\*|\*|#|;+|@c|--|\/\/)?[ \t]*/, "", line)
         gsub(/[ \t]+$/, "", line)
         if (line == "") { if (text != "") gap = 1 }
         else { text = text (gap ? "\n\n" : text == "" ? "" : " ") line; gap = 0 }
         if (last) { last = 0; flush() } }
    END { if (!done) flush() }' "$@"
}

# The words of TEXT, each apart by one space.
flat() {
  local -a words
  read -r -d '' -a words <<<"$1" || true
  echo "${words[*]}"
}

# licensecheck's readings of the files of each tree: its reading of FILE (or none, where it reads
# none) in reading_of[TREE/FILE], once asked[TREE/FILE] is set.
declare -A reading_of=() asked=() reading_job=()

# Prints, for each of TREE's FILEs, each C or assembler file that it includes, in its order, as
# "FILE<tab>INCLUDED", INCLUDED relative to the tree: the first that the tree holds beside FILE, at
# its top, or in libgcc/.
includes() {
  local root=$unpacked/$1 file included try
  local -a from=() resolved=()
  (($# > 1)) || return 0
  while IFS=$'\t' read -r file included; do
    for try in "$(dirname "$file")/$included" "$included" "libgcc/$included"; do
      if [[ -f $root/$try ]]; then from+=("$file") resolved+=("$root/$try") && break; fi
    done
  done < <(cd "$root" && awk '/^[ \t]*#[ \t]*include[ \t]*["<][^">]*\.[cS][">]/ {
      name = $0; sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", name); sub(/[">].*/, "", name)
      print FILENAME "\t" name }' "${@:2}")
  ((${#resolved[@]})) || return 0
  paste <(printf '%s\n' "${from[@]}") <(realpath -m --relative-to="$root" "${resolved[@]}")
}

# Starts licensecheck, in the background, on TREE's FILEs and on the files that they include, so
# that both trees are read at once; readings takes up what it reads.
start_readings() {
  local tree=$1 file
  local -a files=("${@:2}")
  mapfile -t -O "${#files[@]}" files < <(includes "$@" | cut -f2 | LC_ALL=C sort -u)
  for file in "${files[@]}"; do asked[$tree/$file]=1; done
  licensecheck_of "$tree" "${files[@]}" >"$scratch/$tree.readings" &
  reading_job[$tree]=$!
}

# licensecheck's reading of each of TREE's FILEs, as "FILE<tab>LICENCE", without the exception
# that it names (its 3.3.5 names some wrongly), AND between terms.
licensecheck_of() {
  (cd "$unpacked/$1" && licensecheck --shortname-scheme=spdx --lines=80 "${@:2}") |
    sed -e 's/: /\t/' -e 's/ with [^ ]* exception$//' -e 's# and/or # AND #g' \
      -e 's/ and / AND /g'
}

# Prints licensecheck's reading of each of TREE's FILEs that it reads a licence in, in their order,
# as licensecheck_of does: what start_readings read, and the rest read now.
readings() {
  local tree=$1 file licence
  local -a unasked=()
  if [[ -n ${reading_job[$tree]:-} ]]; then
    wait "${reading_job[$tree]}"
    unset "reading_job[$tree]"
    while IFS=$'\t' read -r file licence; do reading_of[$tree/$file]=$licence; done \
      <"$scratch/$tree.readings"
  fi
  for file in "${@:2}"; do [[ -n ${asked[$tree/$file]:-} ]] || unasked+=("$file"); done
  if ((${#unasked[@]})); then
    for file in "${unasked[@]}"; do asked[$tree/$file]=1; done
    while IFS=$'\t' read -r file licence; do reading_of[$tree/$file]=$licence; done < <(
      licensecheck_of "$tree" "${unasked[@]}")
  fi
  for file in "${@:2}"; do
    [[ -z ${reading_of[$tree/$file]+set} ]] ||
      printf '%s\t%s\n' "$file" "${reading_of[$tree/$file]}"
  done
}

# Reads the notice of each FILE of the unpacked tree TREE (glibc or gcc) into licence_of: the
# licence that licensecheck reads, with the exception or permission that the notice adds, read
# from its words (licensecheck 3.3.5 loses some and misnames others). An exception is SPDX's where
# its words are the text that SPDX publishes for it (in spdx_exceptions/, its whitespace aside);
# GCC's runtime library exception, which a notice names, has GCC's COPYING.RUNTIME as its text. Any
# other permission is a LicenseRef, named by the folder of the first file that words it. Where
# licensecheck reads no licence in a file that includes others, as a wrapper does, theirs count.
declare -A licence_of=() exception_of_text=() read_of=() includes_of=() spdx_text=()
read_notices() {
  local tree=$1 root=$unpacked/$1 file expression text id gnu included key folder
  local -a pending unknown
  declare -A permission_of=()
  shift
  pending=("$@")
  while ((${#pending[@]})); do
    for file in "${pending[@]}"; do read_of[$tree/$file]=UNKNOWN includes_of[$tree/$file]=""; done
    unknown=()
    while IFS=$'\037' read -r -d $'\036' file text; do
      permission_of[$file]=$text
    done < <(cd "$root" && permissions "${pending[@]}")
    # In this shell, which waits for start_readings' licensecheck and keeps what it read.
    readings "$tree" "${pending[@]}" >"$scratch/$tree.round"
    while IFS=$'\t' read -r file expression; do
      expression=${expression#\*No copyright\* }
      text=${permission_of[$file]:-}
      id=""
      if [[ -n $text && -n ${exception_of_text[$text]:-} ]]; then
        id=${exception_of_text[$text]}
      elif [[ $text == "Under Section 7 of GPL version 3, you are granted additional"* &&
        $text == *"GCC Runtime Library Exception, version 3.1"* ]]; then
        id=GCC-exception-3.1
        cp "$gcc/COPYING.RUNTIME" "$scratch/texts/$id"
      elif [[ -n $text ]]; then
        for key in "${!spdx_text[@]}"; do
          if [[ $(flat "$text") =~ ${spdx_text[$key]} ]]; then id=$key; fi
        done
        if [[ -z $id ]]; then
          # Named by the folder of the first file that words it.
          folder=$(dirname "$file")
          id=LicenseRef-$tree-${folder//[^A-Za-z0-9.]/-}-permission
          while [[ -f $scratch/texts/$id ]]; do id=${id%-permission}-2-permission; done
        fi
        printf '%s\n' "$text" >"$scratch/texts/$id"
      fi
      [[ -z $text ]] || exception_of_text[$text]=$id
      if [[ $id == LicenseRef-* && $expression != UNKNOWN ]]; then
        expression="$expression AND $id"
      elif [[ -n $id && $expression != UNKNOWN ]]; then
        # The exception adds to the GNU licence that it words.
        gnu='\bGPL-[^ ]*'
        [[ $text != *"Lesser General Public License"* ]] || gnu='LGPL-[^ ]*'
        if [[ $expression =~ (^| )(${gnu#\\b})( |$) ]]; then
          expression=${expression/"${BASH_REMATCH[2]}"/"${BASH_REMATCH[2]} WITH $id"}
        else
          expression=UNKNOWN
        fi
      fi
      read_of[$tree/$file]=$expression
      [[ $expression != UNKNOWN ]] || unknown+=("$file")
    done <"$scratch/$tree.round"
    while IFS=$'\t' read -r file included; do
      includes_of[$tree/$file]+="${includes_of[$tree/$file]:+ }$included"
    done < <(includes "$tree" "${unknown[@]}")
    pending=()
    for key in "${!includes_of[@]}"; do
      [[ $key == "$tree"/* ]] || continue
      for included in ${includes_of[$key]}; do
        [[ -n ${read_of[$tree/$included]:-} ]] || pending+=("$included")
      done
    done
    mapfile -t pending < <(printf '%s\n' "${pending[@]}" | sort -u | grep . || true)
  done
  for file in "$@"; do composed "$tree/$file"; done
  rm -f "$scratch/$tree.round" "$scratch/$tree.readings"
}

# Sets licence_of[KEY], KEY a tree and a path: the file's own licence, or where it has none, that
# of the files that it includes.
composed() {
  local key=$1 included
  local -A terms=()
  [[ -z ${licence_of[$key]:-} ]] || return 0
  licence_of[$key]=${read_of[$key]}
  [[ ${read_of[$key]} == UNKNOWN && -n ${includes_of[$key]} ]] || return 0
  for included in ${includes_of[$key]}; do
    composed "${key%%/*}/$included"
    [[ ${licence_of[${key%%/*}/$included]} == UNKNOWN ]] ||
      terms[${licence_of[${key%%/*}/$included]}]=1
  done
  ((${#terms[@]} == 0)) || licence_of[$key]=$(all_of "${!terms[@]}")
}

# The one SPDX expression of what the EXPRESSIONs, each terms joined by AND, name: each term once.
all_of() {
  local expression term
  local -A terms=()
  for expression; do
    while [[ -n $expression ]]; do
      term=${expression%% AND *}
      terms[$term]=1
      [[ $expression == *" AND "* ]] && expression=${expression#* AND } || expression=""
    done
  done
  if ((${#terms[@]} == 1)); then
    echo "${!terms[@]}"
  else
    printf '%s\n' "${!terms[@]}" | sort | paste -sd'\t' | sed 's/\t/ AND /g'
  fi
}

mkdir -p "$scratch/texts"
find "$scratch/texts" -type f -delete
# Each of SPDX's texts as a pattern of its words: [[one|other]] is a part that SPDX lets vary.
for text in "$here"/spdx_exceptions/*.txt; do
  pattern=$(flat "$(cat "$text")" | sed -e 's/[].()*+?{}^$\\|[]/\\&/g' \
    -e 's/\\\[\\\[\([^]]*\)\\\]\\\]/(\1)/g' -e 's/\\|/|/g')
  text=${text%.txt}
  spdx_text[${text##*/}]="^$pattern\$"
done

# The parts: "PACKAGE SOURCE-PACKAGE PATH [MEMBER]", by the real path of each input, its package as
# dpkg-query names it; on a merged /usr, dpkg may know a file under /usr by its name outside it.
listed=$(sed -n -e 's/^\(\/[^(]*\.a\)(\([^)]*\)).*/\1 \2/p' -e 's/^LOAD \(\/.*\.o\)$/\1/p' "$map")
declare -A real_path=()
mapfile -t paths < <(cut -d' ' -f1 <<<"$listed" | sort -u)
while IFS=$'\t' read -r path real; do real_path[$path]=$real; done < <(
  paste <(printf '%s\n' "${paths[@]}") <(realpath -m "${paths[@]}"))
inputs=$(while read -r path member; do echo "${real_path[$path]} $member"; done <<<"$listed" |
  sort -u)
declare -A package_at=() source_of=() wanted=()
mapfile -t paths < <(cut -d' ' -f1 <<<"$inputs" | sort -u)
for path in "${paths[@]}"; do wanted[$path]=1; done
while IFS= read -r line; do
  path=${line#*: }
  [[ -n ${wanted[$path]:-} ]] || path=/usr$path
  [[ -n ${package_at[$path]:-} ]] || package_at[$path]=${line%%: *}
done < <(dpkg-query --search "${paths[@]}" "${paths[@]/#\/usr\//\/}" 2>/dev/null || true)
while read -r package source; do source_of[$package]=$source; done < <(
  printf '%s\n' "${package_at[@]}" | sort -u |
    xargs -r dpkg-query -W -f '${binary:Package} ${source:Package}\n')
rows=$(while read -r path member; do
  package=${package_at[$path]:--}
  echo "$package ${source_of[$package]:--} $path $member"
done <<<"$inputs")

declare -A glibc_file=() glibc_subdir_file=() gcc_file=() libgcc2_routine=() lse_operation=()
declare -A lib1_routine=() glibc_built_subdir=()
# Both tarballs at once, each on a core of its own.
unpacking=()
if grep -q '^[^ ]* glibc ' <<<"$rows"; then
  unpack "$glibc_tarball" glibc glibc-source '*.[cSy]' '*/Implies*' '*/syscalls.list' '*/Makefile' \
    '*/Makeconfig' '*/Subdirs' &
  unpacking+=($!)
fi
if grep -q '^[^ ]* gcc-' <<<"$rows"; then
  unpack "$gcc_tarball" gcc gcc-12-source '*/libgcc/*' '*/libstdc++-v3/src/*' \
    '*/libstdc++-v3/libsupc++/*' '*/libstdc++-v3/config/*' '*/libstdc++-v3/acinclude.m4' \
    '*/libiberty/cp-demangle.c' '*/COPYING.RUNTIME' &
  unpacking+=($!)
fi
for job in "${unpacking[@]}"; do wait "$job"; done
if grep -q '^[^ ]* glibc ' <<<"$rows"; then
  while read -r file; do
    case $file in
      sysdeps/*) glibc_file[$file]=1 ;;
      */*/*) ;;
      *) glibc_subdir_file[${file#*/}]+=" $file" ;;
    esac
  done < <(cd "$glibc" && find . -type f -name '*.[cSy]' | sed 's#^\./##' | sort)
  while read -r file name; do glibc_file[$file:$name]=1; done < <(cd "$glibc" &&
    find sysdeps -name syscalls.list -exec awk '/^[^#]/ {print FILENAME, $1}' {} +)
  case $(awk '$2 == "glibc" && $3 ~ /\/libc\.a$/ {print $3; exit}' <<<"$rows") in
    *aarch64*) sysdirs=$(glibc_sysdirs aarch64 unknown) ;;
    */lib32/*) sysdirs=$(glibc_sysdirs i386/i686 pc) ;;
    *) sysdirs=$(glibc_sysdirs x86_64/64 pc) ;;
  esac
  # The subdirectories that the build makes: Makeconfig's all-subdirs and those that the Subdirs
  # files of the sysdeps folders add, but for those that they inhibit.
  while read -r name; do glibc_built_subdir[$name]=1; done < <(
    awk '/^all-subdirs *\+?=/ { on = 1; sub(/^all-subdirs *\+?= */, "") }
         on { more = sub(/\\$/, ""); print; on = more }' "$glibc/Makeconfig" | tr -s ' \t' '\n')
  for dir in $sysdirs; do
    [[ -f $glibc/$dir/Subdirs ]] || continue
    while read -r word name; do
      case $word in
        inhibit) unset "glibc_built_subdir[$name]" ;;
        first) glibc_built_subdir[$name]=1 ;;
        ?*) glibc_built_subdir[$word]=1 ;;
      esac
    done < <(sed 's/#.*$//' "$glibc/$dir/Subdirs")
  done
fi
if grep -q '^[^ ]* gcc-' <<<"$rows"; then
  while read -r file; do
    gcc_file[${file##*/}]+=" $file"
  done < <(cd "$gcc" && find libgcc libstdc++-v3 -type f -not -path '*/testsuite/*' | sort)
  while read -r name; do libgcc2_routine[$name]=1; done < <(
    grep -o '\bL_[A-Za-z0-9_]*' "$gcc/libgcc/libgcc2.c" | sed 's/^L//' | sort -u)
  # The assembler routines that a target's t- file builds from its LIB1ASMSRC, each by name.
  while read -r file; do
    source=$(sed -n 's/^LIB1ASMSRC *= *//p' "$gcc/libgcc/config/$file")
    read -ra names < <(sed -n 's/^LIB1ASMFUNCS *+\{0,1\}= *//p' "$gcc/libgcc/config/$file" |
      paste -sd' ')
    for name in "${names[@]}"; do
      [[ -z $source || " ${lib1_routine[$name]:-} " == *" libgcc/config/$source "* ]] ||
        lib1_routine[$name]+=" libgcc/config/$source"
    done
  done < <(cd "$gcc/libgcc/config" && find . -name 't-*' -exec grep -l '^LIB1ASMFUNCS' {} + |
    sed 's#^\./##' | sort)
  lse=$gcc/libgcc/config/aarch64/t-lse
  lse_source=$(sed -n 's#^\$(LSE_OBJS): \$(srcdir)/\(.*\)$#libgcc/\1#p' "$lse")
  read -ra names < <(sed -n 's/.*addsuffix _\$(s), *\([a-z ]*\)).*/\1/p' "$lse" | paste -sd' ')
  for name in "${names[@]}"; do lse_operation[$name]=$lse_source; done
fi

# The MinGW-w64 parts' source paths, by their debug information: their first compilation unit's
# name, without the build's leading ./. An import library's stubs, which dlltool makes from a
# module-definition file, have none, and are told by their import sections (.idata$).
declare -A mingw_path=()
if grep -q '^[^ ]* mingw-w64 ' <<<"$rows"; then
  rm -rf "$scratch/mingw"
  while read -r path members; do
    mkdir -p "$scratch/mingw/${path//\//_}"
    # shellcheck disable=SC2086 # the members, one word each
    if [[ -z $members ]]; then
      cp "$path" "$scratch/mingw/${path//\//_}/"
    else
      (cd "$scratch/mingw/${path//\//_}" && ar x "$path" $members)
    fi
  done < <(awk '$2 == "mingw-w64" { list[$3] = list[$3] " " $4 }
    END { for (path in list) print path list[path] }' <<<"$rows")
  declare -A mingw_import=()
  while IFS=$'\t' read -r file source; do
    if [[ $source == .idata ]]; then mingw_import[$file]=1; else mingw_path[$file]=$source; fi
  done < <(cd "$scratch/mingw" && find . -type f | sort | sed 's#^\./##' |
    xargs objdump -h --dwarf=info 2>/dev/null | awk '
      /^[^ ]+: +file format/ { sub(/: +file format.*/, ""); file = $0; named = 0; next }
      $2 ~ /^\.idata\$/ && !imports[file]++ { print file "\t.idata" }
      /DW_AT_name/ && !named { sub(/.*: /, ""); sub(/^\.\//, ""); print file "\t" $0
                               named = 1 }')
fi

# Each part, tab-separated: package, name, tree, sources (or for MinGW-w64 its unpacked copy's
# path), and a note.
parts=()
while read -r package source path member; do
  name=${path##*/}${member:+($member)}
  stem=${member:-${path##*/}}
  stem=${stem%.o}
  sources="" note=""
  case $source in
    glibc)
      tree=glibc
      pieces=$stem
      if [[ $stem =~ ^([A-Za-z]?)crt1$ ]]; then
        pieces=$(glibc_start_file_parts "${BASH_REMATCH[1]}")
        pieces=${pieces:-$stem}
      fi
      for piece in $pieces; do
        glibc_source "$piece"
        if [[ -z $found ]]; then
          sources="" note="no file of glibc's tree builds $piece.o"
          break
        fi
        sources+=" $found"
        note=${found_note:-$note}
      done
      ;;
    gcc-*)
      tree=gcc
      gcc_source "$stem"
      sources=$found
      if [[ $sources == *' '* ]]; then note="one of"; fi
      [[ -n $sources ]] || note="no file of GCC's libgcc or libstdc++ builds $stem.o"
      ;;
    mingw-w64)
      tree=mingw
      sources=${mingw_path[${path//\//_}/${member:-${path##*/}}]:-}
      if [[ -z $sources && -n ${mingw_import[${path//\//_}/${member:-${path##*/}}]:-} ]]; then
        note="an import stub that dlltool makes from a module-definition (.def) file: its debug \
information names no source file"
      elif [[ -z $sources ]]; then
        note="its debug information names no source file"
      fi
      ;;
    *) tree=- note="no reader of the source package $source is known" ;;
  esac
  sources=${sources# }
  parts+=("$package"$'\t'"$name"$'\t'"$tree"$'\t'"${sources:--}"$'\t'"${note:--}")
done <<<"$rows"

declare -A sources_of=()
for tree in glibc gcc; do
  sources_of[$tree]=$(printf '%s\n' "${parts[@]}" |
    awk -F'\t' -v tree="$tree" '$3 == tree && $4 != "-" {print $4}' | tr ' ' '\n' | sort -u)
  # shellcheck disable=SC2086 # the sources, one word each
  [[ -z ${sources_of[$tree]} ]] || start_readings "$tree" ${sources_of[$tree]}
done
for tree in glibc gcc; do
  # shellcheck disable=SC2086 # the sources, one word each
  read_notices "$tree" ${sources_of[$tree]}
done

for part in "${parts[@]}"; do
  IFS=$'\t' read -r package name tree sources note <<<"$part"
  [[ $sources != - ]] || sources=""
  [[ $note != - ]] || note=""
  expression=""
  if [[ $tree == glibc || $tree == gcc ]] && [[ -n $sources ]]; then
    declare -A distinct=()
    unread=""
    for source in $sources; do
      licence=${licence_of[$tree/$source]:-UNKNOWN}
      distinct[$licence]=1
      [[ $licence != UNKNOWN ]] || unread+=" $tree/$source"
    done
    if [[ $note == "one of" ]]; then
      # Any of several files may be its source: its licence is known where they all have one.
      if ((${#distinct[@]} == 1)); then
        note="built from one of these files, which have the same licence"
      else
        note="built from one of these files, whose licences differ" distinct=([UNKNOWN]=1)
        unread=""
      fi
    fi
    if [[ -n ${distinct[UNKNOWN]:-} ]]; then
      [[ -z $unread ]] || note="${note:+$note; }licensecheck reads no licence in${unread}"
    elif ((${#distinct[@]} == 1)) && [[ ${!distinct[*]} != *" AND "* ]]; then
      expression=${!distinct[*]}
    else
      expression=$(all_of "${!distinct[@]}")
    fi
    unset distinct
    read -ra list <<<"$sources"
    sources=${list[*]/#/$tree/}
  fi
  sources=${sources% }
  printf '%s\t%s\t%s\t%s\t%s\n' "$package" "$name" "${sources:--}" "${expression:--}" "${note:--}"
done

for text in "$scratch"/texts/*; do
  [[ -f $text ]] || continue
  jq -n --arg id "${text##*/}" --rawfile text "$text" '{($id): $text}'
done | jq -s 'add // {}' >"$scratch/texts.json"

mkdir -p "$scratch/declared"
find "$scratch/declared" -type f -delete
for package in $(printf '%s\n' "${parts[@]}" | cut -f1 | sort -u); do
  copyright=/usr/share/doc/${package%%:*}/copyright
  if [[ -f $copyright ]] && ! head -n1 "$copyright" | grep -q '^Format: '; then
    awk -v RS= '/is free software; you can redistribute/ { print; exit }' "$copyright" \
      >"$scratch/declared/$package"
  fi
done
(cd "$scratch/declared" && find . -type f | sed 's#^\./##' | sort |
  xargs -r licensecheck --check=. --shortname-scheme=spdx |
  sed -e 's/: /\t/' -e 's/\*No copyright\* //' -e 's/ and / AND /g') >"$scratch/declared.tsv"
