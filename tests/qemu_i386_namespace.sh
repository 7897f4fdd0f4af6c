#!/usr/bin/env bash
# Runs COMMAND where the kernel hands 32-bit x86 programs to qemu-i386, for a machine whose kernel
# runs none itself: qemu_i386_namespace.sh COMMAND... It runs as the user who starts it, in a user
# namespace of its own, whose binfmt_misc entry ends with it; the machine's entries stay as they
# are. Where that cannot be set up, it says what is missing, on standard error, and exits 125.
set -euo pipefail
missing() {
  echo "$*" >&2
  exit 125
}
qemu=$(command -v qemu-i386) || missing "qemu-i386 is missing (Debian: qemu-user)"
# qemu tracks every page of the address space that it reserves for its program: Wine's 32-bit
# loader takes all that it is given, and a start of a program then takes 35 s of processor time
# with the 4 GiB that qemu reserves by default, and under a second with 2 GiB, a 32-bit Windows
# program's own.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0x7fff0000}
# The ELF header of an i386 program, and the bytes of it that the kernel compares, as Debian's
# qemu-user-binfmt registers them.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
unshare --user --map-root-user --mount true 2>/dev/null ||
  missing "this user cannot make a user namespace (unshare --user --mount): the machine must" \
    "allow unprivileged user namespaces (sysctl user.max_user_namespaces above 0, and on" \
    "Debian's kernels kernel.unprivileged_userns_clone=1)"
# Inside, as the namespace's root: its own binfmt_misc, the entry (F: qemu-i386 opened now), and
# then the command as the user again, in a namespace within, which the entry also governs.
# shellcheck disable=SC2016 # the inner shell expands these
exec unshare --user --map-root-user --mount bash -euo pipefail -c '
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
    { echo "this kernel gives a user namespace no binfmt_misc of its own, which Linux 6.7 and" \
        "later do" >&2; exit 125; }
  printf "%s" ":paridispari-i386:M::$1:$2:$3:F" >/proc/sys/fs/binfmt_misc/register
  user=$4 group=$5
  shift 5
  exec unshare --user --map-user="$user" --map-group="$group" -- "$@"' \
  _ "$magic" "$mask" "$qemu" "$(id -u)" "$(id -g)" "$@"
