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

# Reads, into the folder PARTS, each part that the program of the linker's map MAP took from
# outside its build, with its sources and their licences (linked_members.sh): parts.tsv, the
# texts of the exceptions and LicenseRefs, texts.json, and declared.tsv. glibc's and GCC's parts are
# read from the sources that Debian 12's glibc-source and gcc-12-source install, their notices with
# licensecheck, unpacked for the run in a temporary folder, or kept in PARIDISPARI_SOURCES_CACHE,
# where the environment names a folder that several builds share.
function(paridispari_read_parts map parts)
  set(sources "$ENV{PARIDISPARI_SOURCES_CACHE}")
  find_program(LICENSECHECK licensecheck)
  find_program(BASH bash)
  if(NOT LICENSECHECK OR NOT BASH)
    message(FATAL_ERROR "A release file's bill of materials reads the licence notice of each "
                        "source file of what its program holds with licensecheck (Debian: "
                        "licensecheck, bash)")
  endif()
  file(GLOB glibc_tarball /usr/src/glibc/glibc-*.tar.xz)
  file(GLOB gcc_tarball /usr/src/gcc-12/gcc-*.tar.xz)
  file(REMOVE_RECURSE "${parts}")
  file(MAKE_DIRECTORY "${parts}")
  execute_process(COMMAND "${BASH}" ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/linked_members.sh "${map}"
                          "${parts}" "${sources}" "${glibc_tarball}" "${gcc_tarball}"
                  OUTPUT_FILE "${parts}/parts.tsv" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Writes FILE.cdx.json, with its .sha256: the CycloneDX bill of materials of the release file
# FILE, of version FILE_VERSION, which holds the program PROGRAM (its path in FILE; BINARY is that
# file) of version VERSION, built from the source release SOURCE and supplied by the maintainer
# that debian/control names. It names the packages LINKED into the program, each with its PARTS
# (as paridispari_read_parts reads them), with GLIBC_SOURCE, the C library's source release,
# where it holds glibc, and, with TEXTS_IN_COPYRIGHT_FILES, where a release file that ships no
# licence texts of its own has them: each package's copyright file; the EXTERNALS that it loads,
# each its name, architecture and version range, tab-separated; the packages of the TOOLS that
# made it, as its formulation; and, as its tools, those that write the document, CMake and jq. It
# is dated by EPOCH, and its serial number comes from its own content, so that it is the same
# bytes wherever FILE is made, and a document that differs in any field has another.
function(write_bill_of_materials)
  cmake_parse_arguments(PARSE_ARGV 0 "" "TEXTS_IN_COPYRIGHT_FILES"
    "FILE;FILE_VERSION;PROGRAM;BINARY;ROOT;VERSION;SOURCE;EPOCH;GLIBC_SOURCE;PARTS"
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
  # The Debian packages whose sources the parts' licences were read from.
  set(read "{}")
  foreach(tree glibc gcc-12)
    execute_process(COMMAND "${DPKG_QUERY}" -W "-f=\${Package} \${Version}" ${tree}-source
                    OUTPUT_VARIABLE package ERROR_QUIET)
    string(REGEX REPLACE "-12$" "" tree "${tree}")
    if(package)
      string(JSON read SET "${read}" ${tree} "\"${package}\"")
    endif()
  endforeach()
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
    --arg glibc_source "${_GLIBC_SOURCE}" --rawfile members "${_PARTS}/parts.tsv"
    --slurpfile texts "${_PARTS}/texts.json" --rawfile declared "${_PARTS}/declared.tsv"
    --argjson read "${read}" --arg texts_in_copyright_files "${_TEXTS_IN_COPYRIGHT_FILES}"
    --arg externals "${externals}" --arg tools "${tools}" --arg makers "${makers}"
    --arg files "${files}"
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
