# Unpacks the source release ARCHIVE in WORK_DIR and builds the Debian package from it there, as
# Debian builds a package from its upstream archive; the .deb lands in WORK_DIR, with its .sha256,
# its bill of materials, .deb.cdx.json, and that file's .sha256.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/bill_of_materials.cmake)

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
paridispari_linked_packages(linked "${map}")
paridispari_read_parts("${map}" "${WORK_DIR}/deb-parts")
execute_process(COMMAND "${DPKG_DEB}" --field "${packages}" Depends Architecture Version
                OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "Depends: ([^\n]*)\nArchitecture: ([^\n]*)\nVersion: ([^\n]*)" fields
       "${fields}")
set(architecture ${CMAKE_MATCH_2})
set(package_version ${CMAKE_MATCH_3})
# Each dependency as its name, architecture and version range, in the purl project's vers syntax,
# a row for bill_of_materials.jq.
string(REPLACE ", " ";" depends "${CMAKE_MATCH_1}")
set(externals "")
foreach(depend IN LISTS depends)
  if(NOT depend MATCHES "^([a-z0-9.+-]+)( \\(([<>=]+) ([^)]+)\\))?$")
    message(FATAL_ERROR "The package depends on '${depend}', which its bill of materials cannot "
                        "name")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(range "*")
  if(CMAKE_MATCH_2)
    set(depended "${CMAKE_MATCH_4}")
    # dpkg's << and >> are vers's < and >, and its = is vers's plain version.
    string(REPLACE ">>" ">" relation "${CMAKE_MATCH_3}")
    string(REPLACE "<<" "<" relation "${relation}")
    string(REGEX REPLACE "^=$" "" relation "${relation}")
    set(range "${relation}${depended}")
  endif()
  list(APPEND externals "${name}\t${architecture}\t${range}")
endforeach()
write_bill_of_materials(FILE "${packages}" FILE_VERSION ${package_version}
  PROGRAM usr/bin/paridispari BINARY "${tree}/debian/paridispari/usr/bin/paridispari"
  ROOT "${tree}/debian/paridispari"
  VERSION ${VERSION} SOURCE ${PREFIX}.tar.gz EPOCH ${EPOCH} PARTS "${WORK_DIR}/deb-parts"
  TEXTS_IN_COPYRIGHT_FILES
  GLIBC_SOURCE glibc-${GLIBC_VERSION}-source.tar LINKED ${linked} EXTERNALS ${externals}
  TOOLS ${cache_tools} "${DH}" "${DPKG_BUILDPACKAGE}" "${DPKG_DEB}" "${GZIP}")
