# 64-bit ARM Linux programs, cross-built with Debian's GCC for aarch64 and tested under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and CMake packages come from the cross sysroot only, never from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The shipped program links Debian's own arm64 C library (libc6-dev:arm64, through multiarch),
# the version that the other Linux programs hold, in place of the cross toolchain's older copy.
if(EXISTS /usr/lib/aarch64-linux-gnu/libc.a)
  set(PARIDISPARI_DEFAULT_STATIC_LIBC_DIR /usr/lib/aarch64-linux-gnu)
endif()

# qemu runs the tests; building only the program needs none. The program is linked statically;
# the unit tests load their shared C runtime from the sysroot.
find_program(QEMU_AARCH64_PROGRAM qemu-aarch64)
if(QEMU_AARCH64_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64_PROGRAM} -L /usr/aarch64-linux-gnu)
else()
  set(PARIDISPARI_EMULATOR_MISSING "qemu-aarch64 (Debian: qemu-user), which is not installed")
endif()
