# Packs the files git tracks at the checked-out commit into ARCHIVE (.tar.gz), all under one
# folder PREFIX, and writes ARCHIVE.sha256 beside it in sha256sum's format.
# Called as: cmake -DGIT=... -DSOURCE=... -DPREFIX=... -DARCHIVE=... -P source_archive.cmake
cmake_minimum_required(VERSION 3.25)

# git stamps each file with the commit's time and compresses without a name or a clock, so one
# commit always packs to the same bytes.
execute_process(COMMAND "${GIT}" -C "${SOURCE}" archive --format=tar.gz "--prefix=${PREFIX}/"
                        -o "${ARCHIVE}" HEAD
                COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${ARCHIVE}" hash)
get_filename_component(name "${ARCHIVE}" NAME)
file(WRITE "${ARCHIVE}.sha256" "${hash}  ${name}\n")
message(STATUS "${name}: sha256 ${hash}")
