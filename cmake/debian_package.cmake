# Unpacks the source release ARCHIVE in WORK_DIR and builds the Debian package from it there, as
# Debian builds a package from its upstream archive; the .deb lands in WORK_DIR, with its .sha256,
# its bill of materials, .deb.cdx.json, and that file's .sha256.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/release_facts.cmake)

find_program(DPKG_BUILDPACKAGE dpkg-buildpackage)
if(NOT DPKG_BUILDPACKAGE)
  message(FATAL_ERROR "dpkg-buildpackage builds the Debian package (Debian: dpkg-dev, debhelper)")
endif()

set(tree "${WORK_DIR}/${PREFIX}")
file(REMOVE_RECURSE "${tree}")
file(GLOB earlier "${WORK_DIR}/*.deb" "${WORK_DIR}/*.deb.*")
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

# The package's program links the C and C++ runtimes dynamically: its bill of materials names the
# packages that the link took objects from, and those it depends on for the rest, which
# dpkg-shlibdeps read from the program. The tools are those of the package's CMake build and
# debhelper's.
file(GLOB map "${tree}/obj-*/paridispari-*.map")
file(GLOB cache "${tree}/obj-*/CMakeCache.txt")
file(STRINGS "${cache}" cache_tools REGEX "^CMAKE_(CXX_COMPILER|LINKER|STRIP|COMMAND):")
list(TRANSFORM cache_tools REPLACE "^[^=]*=" "")
find_program(DH dh REQUIRED)
find_program(DPKG_DEB dpkg-deb REQUIRED)
# dh_compress runs gzip on the package's documents.
find_program(GZIP gzip REQUIRED)
paridispari_release_facts(read "${map}" "${WORK_DIR}/deb-parts")
list(TRANSFORM cache_tools PREPEND --tool=)
write_bill_of_materials("${WORK_DIR}/deb-parts/facts.json" "${packages}" --deb
  --root "${tree}/debian/paridispari" --program usr/bin/paridispari --version ${VERSION}
  --source ${PREFIX}.tar.gz --epoch ${EPOCH} --glibc-source=glibc-${GLIBC_VERSION}-source.tar
  ${cache_tools} "--tool=${DH}" "--tool=${DPKG_BUILDPACKAGE}" "--tool=${DPKG_DEB}"
  "--tool=${GZIP}")
