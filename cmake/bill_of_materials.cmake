# What the release files that hold a program are made of, read from the link itself and from
# Debian's package database, for their notices and their bills of materials.
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)
find_program(DPKG_QUERY dpkg-query)
find_program(JQ jq)
if(NOT DPKG_QUERY OR NOT JQ)
  message(FATAL_ERROR "A release file names the Debian packages of what its program holds, which "
                      "dpkg-query finds and jq writes down (Debian: dpkg, jq)")
endif()

# Sets OUT to the Debian packages that hold the files PATHS, as dpkg-query names them (with the
# architecture where several can be installed). On a merged /usr, dpkg may know a file under /usr
# by its name outside it. A program named without a folder is looked for on the PATH.
function(paridispari_packages_of out)
  set(packages "")
  foreach(path IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${path}")
      find_program(found "${path}" NO_CACHE REQUIRED)
      set(path "${found}")
      unset(found)
    endif()
    file(REAL_PATH "${path}" path)
    string(REGEX REPLACE "^/usr/" "/" outside_usr "${path}")
    execute_process(COMMAND "${DPKG_QUERY}" --search "${path}" "${outside_usr}"
                    OUTPUT_VARIABLE owner ERROR_QUIET)
    if(NOT owner MATCHES "^([^ \n]+): ")
      message(FATAL_ERROR "No Debian package holds ${path}")
    endif()
    list(APPEND packages ${CMAKE_MATCH_1})
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(SORT packages)
  set(${out} ${packages} PARENT_SCOPE)
endfunction()

# Sets OUT to the Debian packages that gave the program at least one object, by the linker's map
# MAP: each archive member that it included, and each object that it loaded from outside the build.
function(paridispari_linked_packages out map)
  file(STRINGS "${map}" linked REGEX "^/[^ (]+\\.a\\(|^LOAD /[^ ]+\\.o$")
  list(TRANSFORM linked REPLACE "^LOAD |\\(.*" "")
  list(REMOVE_DUPLICATES linked)
  paridispari_packages_of(packages ${linked})
  set(${out} ${packages} PARENT_SCOPE)
endfunction()

# Sets OUT to one row a package of PACKAGES for bill_of_materials.jq, what dpkg-query says of it,
# and appends to copyright_files jq's options that give it each package's copyright file.
function(package_rows out)
  set(rows "")
  if(ARGN)
    execute_process(COMMAND "${DPKG_QUERY}" -W "-f=\${binary:Package}\t\${Package}\t\
\${Architecture}\t\${Version}\t\${source:Package}\t\${source:Version}\t\${Maintainer}\t\
\${Built-Using}\n" ${ARGN}
                    OUTPUT_VARIABLE packages COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" packages "${packages}")
    string(REPLACE "\n" ";" packages "${packages}")
    foreach(row IN LISTS packages)
      string(REGEX MATCH "^[^\t]*\t([^\t]*)" package "${row}")
      string(MAKE_C_IDENTIFIER "copyright_${CMAKE_MATCH_1}" key)
      list(APPEND copyright_files --rawfile ${key} /usr/share/doc/${CMAKE_MATCH_1}/copyright)
      string(APPEND rows "${row}\t${key}\n")
    endforeach()
  endif()
  set(${out} "${rows}" PARENT_SCOPE)
  set(copyright_files "${copyright_files}" PARENT_SCOPE)
endfunction()

# Sets OUT to the permission that glibc's start files carry beside its LGPL, as crti.S words it:
# its two paragraphs, each on one line.
function(glibc_permission out)
  find_program(TAR NAMES gtar tar REQUIRED)
  file(GLOB tarball /usr/src/glibc/glibc-*.tar.xz)
  if(NOT tarball)
    message(FATAL_ERROR "glibc's start files carry a permission to link them, which is read from "
                        "glibc's source in /usr/src/glibc (Debian: glibc-source)")
  endif()
  execute_process(COMMAND "${TAR}" -xJOf ${tarball} --wildcards "*/sysdeps/x86_64/crti.S"
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH
         "In addition to the permissions in the GNU Lesser.*carries forward this[ \n]+exception\\."
         text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n[ \t]*" "<paragraph>" text "${text}")
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(REPLACE "<paragraph>" "\n\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes FILE.cdx.json, with its .sha256: the CycloneDX bill of materials of the release file
# FILE, of version FILE_VERSION, which holds the program PROGRAM (its path in FILE; BINARY is that
# file) of version VERSION, built from the source release SOURCE and supplied by the maintainer
# that debian/control names. It names the packages LINKED into the program by its linker's MAP,
# with GLIBC_SOURCE, the C library's source release, where it holds glibc; the EXTERNALS that it
# loads, each its name, architecture and version range, tab-separated; the packages of the TOOLS
# that made it, as its formulation; and, as its tools, those that write the document, CMake and
# jq. It is dated by EPOCH, and its serial number comes from its own content, so that it is the
# same bytes wherever FILE is made, and a document that differs in any field has another.
function(write_bill_of_materials)
  cmake_parse_arguments(PARSE_ARGV 0 "" ""
    "FILE;FILE_VERSION;PROGRAM;BINARY;ROOT;VERSION;SOURCE;EPOCH;GLIBC_SOURCE;MAP"
    "LINKED;EXTERNALS;TOOLS")
  file(SHA256 "${_FILE}" file_hash)
  # Each file that FILE holds, as it unpacks from ROOT, by its path there and its hash; a .deb's
  # control files are not among them.
  file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE "${_ROOT}" "${_ROOT}/*")
  list(FILTER held EXCLUDE REGEX "^DEBIAN/")
  list(SORT held)
  set(files "")
  foreach(path IN LISTS held)
    file(SHA256 "${_ROOT}/${path}" hash)
    string(APPEND files "${path}\t${hash}\n")
  endforeach()
  file(SHA256 "${_BINARY}" program_hash)
  get_filename_component(name "${_FILE}" NAME)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../debian/control supplier
       REGEX "^Maintainer: " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Maintainer: " "" supplier "${supplier}")
  set(copyright_files "")
  package_rows(linked ${_LINKED})
  # MinGW-w64's copyright file gives each file's licence by its path in the source: the program's
  # files are those that the debug information of what it took from the package names.
  set(held_sources "")
  if(linked MATCHES "\tmingw-w64\t")
    execute_process(COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/held_sources.sh "${_MAP}"
                            mingw-w64 "${_FILE}.held"
                    OUTPUT_VARIABLE held_sources COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${_FILE}.held")
  endif()
  set(permission "")
  if(linked MATCHES "\tglibc\t")
    glibc_permission(permission)
  endif()
  list(JOIN _EXTERNALS "\n" externals)
  paridispari_packages_of(tools ${_TOOLS})
  package_rows(tools ${tools})
  paridispari_packages_of(makers "${CMAKE_COMMAND}" "${JQ}")
  package_rows(makers ${makers})
  file(STRINGS /etc/os-release os REGEX "^(ID|VERSION_ID|NAME|HOME_URL)=")
  foreach(field IN LISTS os)
    string(REGEX MATCH "^([A-Z_]+)=\"?([^\"]*)" field "${field}")
    set(os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  execute_process(COMMAND "${JQ}" -n -f ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bill_of_materials.jq
    --arg file "${name}" --arg file_version "${_FILE_VERSION}" --arg file_hash "${file_hash}"
    --arg program "${_PROGRAM}" --arg program_hash "${program_hash}" --arg version "${_VERSION}"
    --arg source "${_SOURCE}" --arg supplier "${supplier}" --arg epoch "${_EPOCH}"
    --arg distro_id "${os_ID}" --arg distro_version "${os_VERSION_ID}"
    --arg distro_name "${os_NAME}" --arg distro_url "${os_HOME_URL}" --arg linked "${linked}"
    --arg glibc_source "${_GLIBC_SOURCE}" --arg glibc_permission "${permission}"
    --arg externals "${externals}" --arg tools "${tools}" --arg makers "${makers}"
    --arg files "${files}" --arg held_sources "${held_sources}"
    ${copyright_files}
    OUTPUT_FILE "${_FILE}.cdx.json" COMMAND_ERROR_IS_FATAL ANY)
  # The serial number is the name-based UUID, in the URL namespace, of the document's content
  # without it, its keys sorted, on one line.
  execute_process(COMMAND "${JQ}" -S -c "del(.serialNumber)" "${_FILE}.cdx.json"
                  OUTPUT_VARIABLE content OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${content}" TYPE SHA1)
  execute_process(COMMAND "${JQ}" --arg serial "urn:uuid:${serial}" ".serialNumber = $serial"
                          "${_FILE}.cdx.json"
                  OUTPUT_VARIABLE document COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE "${_FILE}.cdx.json" "${document}")
  write_sha256("${_FILE}.cdx.json")
endfunction()
