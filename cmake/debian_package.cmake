# Unpacks the source release ARCHIVE in WORK_DIR and builds the Debian package from it there, as
# Debian builds a package from its upstream archive; the .deb lands in WORK_DIR, with its .sha256.
# Called as: cmake -DARCHIVE=... -DPREFIX=... -DWORK_DIR=... -P debian_package.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)

find_program(DPKG_BUILDPACKAGE dpkg-buildpackage)
if(NOT DPKG_BUILDPACKAGE)
  message(FATAL_ERROR "dpkg-buildpackage builds the Debian package (Debian: dpkg-dev, debhelper)")
endif()

set(tree "${WORK_DIR}/${PREFIX}")
file(REMOVE_RECURSE "${tree}")
file(GLOB earlier "${WORK_DIR}/*.deb" "${WORK_DIR}/*.deb.sha256")
if(earlier)
  file(REMOVE ${earlier})
endif()
file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${WORK_DIR}")

# Started from a make, this process inherits a make's job-server settings without its job
# server; the package's own make would warn of that and build on one job.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
                        "${DPKG_BUILDPACKAGE}" --build=binary --no-sign --jobs-try=auto
                WORKING_DIRECTORY "${tree}"
                COMMAND_ERROR_IS_FATAL ANY)
file(GLOB packages "${WORK_DIR}/*.deb")
foreach(package IN LISTS packages)
  write_sha256("${package}")
endforeach()
