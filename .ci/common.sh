# shellcheck shell=bash
# What the CI scripts share; sourced after they set root (the tree) and scratch (a folder of
# their own that they remove). The variables it sets are for them.
# shellcheck disable=SC2034
: "${root:?}" "${scratch:?}"

step="setup"
trap 'echo "CI FAILED in: $step" >&2' ERR

# Starts a named step, so a failure says which check broke, and says how long the script has run.
begin() {
  step=$1
  echo
  printf '== %s (at %dm%02ds)\n' "$step" $((SECONDS / 60)) $((SECONDS % 60))
}

# The report as the README shows it, in its first fenced block.
report=$(awk '/^```/ { block++; next } block == 1' "$root/README.md")

# Runs PROGRAM once as the end-to-end tests do, and fails unless it prints exactly the report;
# further arguments go to the check (-DEMULATOR=..., -DWINDOWS=ON).
expect_report_from() {
  local program=$1
  shift
  (cd "$scratch" &&
    cmake -DPROGRAM="$program" -DCASE=report "$@" -P "$root/tests/run_program.cmake")
}

# What a Linux install puts under its prefix, and so what the Linux archive holds.
linux_installed=(bin/paridispari share/man/man1/paridispari.1
  share/doc/paridispari/{README.md,LICENSE,CHANGELOG.md})

# Fails unless DIR holds exactly the FILES named, as paths relative to it.
expect_exactly_files() {
  local dir=$1
  shift
  diff <(printf '%s\n' "$@" | sort) <(cd "$dir" && find . -type f | sed 's|^\./||' | sort)
}

# Prints the version that project() gives, as a configured build folder records it.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# Fails unless the ELF PROGRAM has a read-only-after-relocation segment and a stack that is not
# executable, and binds every symbol at start where it links dynamically at all.
expect_hardened_program() {
  local program=$1 segments dynamic
  segments=$(readelf -lW "$program")
  grep -q ' GNU_RELRO ' <<<"$segments" || { echo "$program: no GNU_RELRO" >&2; return 1; }
  grep -Eq ' GNU_STACK .* RW +0x' <<<"$segments" ||
    { echo "$program: the stack is executable or unmarked" >&2; return 1; }
  dynamic=$(readelf -dW "$program")
  if grep -q 'no dynamic section' <<<"$dynamic"; then
    echo "$program: GNU_RELRO, GNU_STACK RW, no dynamic section"
  else
    grep -Eq '\(FLAGS\) .*BIND_NOW|\(FLAGS_1\) .* NOW' <<<"$dynamic" ||
      { echo "$program: symbols are bound lazily" >&2; return 1; }
    echo "$program: GNU_RELRO, GNU_STACK RW, BIND_NOW"
  fi
}

# Fails unless the ELF OBJECT was compiled with the stack protector (whose failure handler i386
# reaches through a local stub), and with the branch protection that marks x86 code for IBT and
# SHSTK and ARM code for BTI and PAC.
expect_hardened_object() {
  local object=$1 marks
  readelf -sW "$object" | grep -Eq ' UND __stack_chk_fail(_local)?$' ||
    { echo "$object: no stack protector" >&2; return 1; }
  case $(readelf -hW "$object") in
    *"Machine:"*"X86-64"* | *"Machine:"*"80386"*) marks="x86 feature: IBT, SHSTK" ;;
    *"Machine:"*"AArch64"*) marks="AArch64 feature: BTI, PAC" ;;
    *) echo "$object: stack protector"; return 0 ;;
  esac
  readelf -nW "$object" | grep -q "$marks" || { echo "$object: not marked $marks" >&2; return 1; }
  echo "$object: stack protector, $marks"
}
