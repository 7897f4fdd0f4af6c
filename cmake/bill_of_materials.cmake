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

# Sets OUT to one row a package of PACKAGES for bill_of_materials.jq: what dpkg-query says of it,
# and the licence names of its copyright file, where that is machine-readable.
function(package_rows out)
  set(rows "")
  if(ARGN)
    execute_process(COMMAND "${DPKG_QUERY}" -W "-f=\${binary:Package}\t\${Package}\t\
\${Architecture}\t\${Version}\t\${source:Package}\t\${source:Version}\t\${Maintainer}\n" ${ARGN}
                    OUTPUT_VARIABLE packages COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" packages "${packages}")
    string(REPLACE "\n" ";" packages "${packages}")
    foreach(row IN LISTS packages)
      string(REGEX MATCH "^[^\t]*\t([^\t]*)" package "${row}")
      file(STRINGS /usr/share/doc/${CMAKE_MATCH_1}/copyright licences REGEX "^(Format|License): ")
      if(NOT licences MATCHES "^Format: ")
        set(licences "")
      endif()
      list(FILTER licences INCLUDE REGEX "^License: ")
      list(TRANSFORM licences REPLACE "^License: +| +$" "")
      list(REMOVE_DUPLICATES licences)
      list(SORT licences)
      list(JOIN licences "|" licences)
      string(APPEND rows "${row}\t${licences}\n")
    endforeach()
  endif()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Writes FILE.cdx.json, with its .sha256: the CycloneDX bill of materials of the release file
# FILE, which holds the program PROGRAM (its path in FILE; BINARY is that file) of version
# VERSION, built from the source release SOURCE. It names the packages LINKED into the program,
# the RUNTIMES that it loads, and the packages of the TOOLS that made it. It is dated by EPOCH,
# and its serial number comes from FILE's name and hash, so that it is the same bytes wherever
# FILE is.
function(write_bill_of_materials)
  cmake_parse_arguments(PARSE_ARGV 0 "" "" "FILE;PROGRAM;BINARY;VERSION;SOURCE;EPOCH"
                        "LINKED;RUNTIMES;TOOLS")
  file(SHA256 "${_FILE}" file_hash)
  file(SHA256 "${_BINARY}" program_hash)
  get_filename_component(name "${_FILE}" NAME)
  string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${name} ${file_hash}"
         TYPE SHA1)
  package_rows(linked ${_LINKED})
  package_rows(runtimes ${_RUNTIMES})
  paridispari_packages_of(tools ${_TOOLS})
  package_rows(tools ${tools})
  file(STRINGS /etc/os-release os REGEX "^(ID|VERSION_ID|NAME|HOME_URL)=")
  foreach(field IN LISTS os)
    string(REGEX MATCH "^([A-Z_]+)=\"?([^\"]*)" field "${field}")
    set(os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  execute_process(COMMAND "${JQ}" -n -f ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bill_of_materials.jq
    --arg file "${name}" --arg file_hash "${file_hash}" --arg program "${_PROGRAM}"
    --arg program_hash "${program_hash}" --arg version "${_VERSION}" --arg source "${_SOURCE}"
    --arg epoch "${_EPOCH}" --arg serial "${serial}" --arg distro_id "${os_ID}"
    --arg distro_version "${os_VERSION_ID}" --arg distro_name "${os_NAME}"
    --arg distro_url "${os_HOME_URL}" --arg linked "${linked}" --arg runtimes "${runtimes}"
    --arg tools "${tools}"
    OUTPUT_FILE "${_FILE}.cdx.json" COMMAND_ERROR_IS_FATAL ANY)
  write_sha256("${_FILE}.cdx.json")
endfunction()
