# Packs the files git tracks at the checked-out commit into ARCHIVE (.tar.gz), all under one
# folder PREFIX, and writes ARCHIVE.sha256 beside it in sha256sum's format.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)

# git stamps each file with the commit's time, and its umask leaves group and others read-only;
# gzip, as the release archives use it, keeps no name and no clock, so one commit always packs to
# the same bytes.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND "${GIT}" -C "${SOURCE}" -c tar.umask=0022 archive --format=tar
                        "--prefix=${PREFIX}/" HEAD
                COMMAND "${GZIP}" -9 --no-name
                OUTPUT_FILE "${ARCHIVE}"
                COMMAND_ERROR_IS_FATAL ANY)
write_sha256("${ARCHIVE}")
