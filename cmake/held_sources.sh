#!/bin/bash
# Prints the source files of what a program's link took from the Debian packages of SOURCE_PACKAGE,
# as their debug information names them: one "PACKAGE<tab>PATH" a line, PATH as in the package's
# source tree, for each archive member and object that the linker's map MAP lists.
#
#   held_sources.sh MAP SOURCE_PACKAGE SCRATCH
set -euo pipefail
map=$1 wanted=$2 scratch=$3
export LC_ALL=C
mkdir -p "$scratch"
declare -A package_at=()
sed -n -e 's/^\(\/[^(]*\.a\)(\([^)]*\)).*/\1 \2/p' -e 's/^LOAD \(\/.*\.o\)$/\1/p' "$map" | sort -u |
  while read -r path member; do
    path=$(realpath "$path")
    if [[ -z ${package_at[$path]:-} ]]; then
      # On a merged /usr, dpkg may know a file under /usr by its name outside it.
      package_at[$path]=$({ dpkg-query --search "$path" "${path/#\/usr\//\/}" 2>/dev/null ||
        true; } | sed -n '1s/: .*//p')
      source=$(dpkg-query -W -f '${source:Package}' "${package_at[$path]}")
      [[ $source == "$wanted" ]] || package_at[$path]=-
    fi
    [[ ${package_at[$path]} != - ]] || continue
    file=$path
    if [[ -n $member ]]; then
      (cd "$scratch" && ar x "$path" "$member")
      file=$scratch/$member
    fi
    # The first compilation unit's name, without the build's leading ./; an import library's
    # stubs, which dlltool makes from a module-definition file, have none.
    objdump --dwarf=info "$file" 2>/dev/null |
      sed -n '0,/DW_AT_name/s/.*DW_AT_name *:\( *([^)]*):\)\? *\(\.\/\)\?\(.*\)$/\3/p' |
      sed "s/^/${package_at[$path]}\t/"
    [[ -z $member ]] || rm -f "$file"
  done | sort -u
