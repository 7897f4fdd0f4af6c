# Packs the C library's corresponding source as Debian's glibc-source installs it in SOURCE,
# Debian's patched tree (a tarball with Debian's patches applied) and its debian/ folder, into the
# tar ARCHIVE under one folder PREFIX, every entry owned by root, dated EPOCH and in name order,
# and writes ARCHIVE.sha256 beside it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)

if(NOT EXISTS "${SOURCE}/debian/changelog")
  message(FATAL_ERROR "The C library's source is packed from ${SOURCE} (Debian: glibc-source)")
endif()
find_program(TAR NAMES gtar tar REQUIRED)
get_filename_component(parent "${SOURCE}" DIRECTORY)
get_filename_component(folder "${SOURCE}" NAME)
execute_process(COMMAND "${TAR}" --create --format=gnu --sort=name --owner=root:0 --group=root:0
                        "--mtime=@${EPOCH}" "--transform=s|^${folder}|${PREFIX}|"
                        "--directory=${parent}" "${folder}"
                OUTPUT_FILE "${ARCHIVE}" COMMAND_ERROR_IS_FATAL ANY)
write_sha256("${ARCHIVE}")
