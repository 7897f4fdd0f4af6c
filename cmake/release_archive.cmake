# Installs the build folder BUILD (configuration CONFIG), with the program stripped, into a folder
# NAME and packs that into BUILD/NAME.FORMAT (tar.gz or zip), with NAME.FORMAT.sha256 beside it.
# The archive is the same bytes whoever packs it, wherever and whenever: every entry is owned by
# root, dated by the release, in a fixed order, and has mode 0755 (folders and the program) or
# 0644 (the rest), whatever the builder's user and umask.
# Beside it go its bill of materials, NAME.FORMAT.cdx.json, and that file's .sha256.
# It takes these too, as -D variables:
#   EPOCH  the release's date, in seconds since 1970 UTC, which the target knows before it runs
#   DATED_BY   where that date came from: debian/changelog or SOURCE_DATE_EPOCH
#   MAP    the linker's map of the program
#   DOCS   the documents' folder in the archive; the zips' documents are Windows text
#   SOURCE the name of the source release that the program is built from
#   TOOLS  the programs that built the program: the compiler, the linker and so on
#   TOOLCHAIN  the toolchain file, as a path in the sources, which glibc.txt names for relinking
#   MULTILIB   the compiler's multilib folder, where a C library's folder holds its files
#   GLIBC_VERSION  the version of glibc-source, the C library's source release
cmake_minimum_required(VERSION 3.25)

# A release holds what users run: the Release program, never another configuration's. CMake's
# configuration names are case-insensitive.
string(TOUPPER "${CONFIG}" config)
if(NOT config STREQUAL "RELEASE")
  message(FATAL_ERROR "A release archive holds the Release program, and this is the ${CONFIG} "
                      "configuration: build it with --config Release, or configure a "
                      "single-config build with -DCMAKE_BUILD_TYPE=Release")
endif()
# A zip's entries hold their times as MS-DOS does, from 1980 to 2107, in steps of two seconds that
# Info-ZIP rounds up.
if(FORMAT STREQUAL "zip" AND (EPOCH LESS 315532800 OR EPOCH GREATER 4354819198))
  set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
  message(FATAL_ERROR "A zip holds dates from 1980 to 2107, and the release is dated ${date}, by "
                      "${DATED_BY}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/release_facts.cmake)

set(staging "${BUILD}/release-staging")
set(archive "${BUILD}/${NAME}.${FORMAT}")
file(REMOVE_RECURSE "${staging}")
file(REMOVE "${archive}" "${archive}.sha256" "${archive}.cdx.json" "${archive}.cdx.json.sha256")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --strip
                        --prefix "${staging}/${NAME}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# The program holds parts of the toolchain's libraries: each archive member that the linker's map
# says it included, and each object it loaded from outside the build. The archive ships, beside
# it, the notices that the facts of its link list: each part's Debian package's copyright file, in
# third-party/<package>/, with the licences that the file refers to in third-party/common-licenses/,
# and the text of each exception and permission that the parts' notices add, in
# third-party/licences/. A Linux program's C library is Debian's glibc, built from the source that
# glibc-source holds (GLIBC_VERSION), which ships beside it; any other, such as a cross
# toolchain's older copy, is refused before its licence is looked up.
if(NOT EXISTS "${MAP}")
  message(FATAL_ERROR "The linker wrote no map of the program, ${MAP}: the archive's notices and "
                      "bill of materials name what the map says the program holds")
endif()
set(parts "${BUILD}/release-parts")
paridispari_release_facts(read "${MAP}" "${parts}" "--glibc-version=${GLIBC_VERSION}")
file(READ "${parts}/facts.json" facts)
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)
string(JSON count LENGTH "${facts}" notices)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON name GET "${facts}" notices ${index} path)
  string(JSON source GET "${facts}" notices ${index} file)
  file(READ "${source}" text)
  if(FORMAT STREQUAL "zip")
    paridispari_windows_text(text "${text}")
    string(APPEND name .txt)
  endif()
  file(WRITE "${staging}/${NAME}/${DOCS}/third-party/${name}" "${text}")
endforeach()
# A program that holds glibc says so, and where its source is and how to relink the program with
# a modified one, as glibc's licence, the LGPL, asks.
string(JSON glibc_type TYPE "${facts}" glibc)
set(glibc_source "")
if(glibc_type STREQUAL "OBJECT")
  string(JSON glibc GET "${facts}" glibc)
  set(glibc_source glibc-${GLIBC_VERSION}-source.tar)
  # The notice names the package as dpkg takes it on a machine with several architectures, its
  # folder in third-party/ without the architecture, and the folder of a modified glibc as this
  # toolchain looks for its files there.
  string(JSON glibc_package GET "${glibc}" package)
  string(JSON glibc_folder GET "${glibc}" folder)
  set(toolchain_line "")
  if(TOOLCHAIN)
    set(toolchain_line "      -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} \\\n")
  endif()
  # Each licence of what the program holds of glibc, by its parts, and where its text is.
  set(licence_lines "")
  string(JSON count LENGTH "${glibc}" licences)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON licence GET "${glibc}" licences ${index} identifier)
    string(JSON where GET "${glibc}" licences ${index} path)
    if(NOT EXISTS "${staging}/${NAME}/${DOCS}/third-party/${where}")
      message(FATAL_ERROR "glibc.txt names ${licence}, whose text the archive does not hold")
    endif()
    string(APPEND licence_lines "  ${licence}: ${where}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" licence_lines "${licence_lines}")
  set(layout "in one folder")
  if(MULTILIB AND NOT MULTILIB STREQUAL ".")
    set(layout "in the subfolder ${MULTILIB} of one folder, where this program's compiler looks \
for\nthem")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/glibc_notice.txt.in
                 "${staging}/${NAME}/${DOCS}/third-party/glibc.txt" @ONLY)
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${staging}" "${staging}/*")
list(SORT entries)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${staging}/${entry}" OR entry MATCHES "^[^/]+/bin/")
    file(CHMOD "${staging}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${staging}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()

if(FORMAT STREQUAL "tar.gz")
  # GNU tar sets the owner, the date and the order itself; gzip keeps no name and no time.
  find_program(TAR NAMES gtar tar)
  find_program(GZIP gzip)
  set(tar_version "")
  if(TAR)
    execute_process(COMMAND "${TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
  endif()
  if(NOT tar_version MATCHES "GNU tar" OR NOT GZIP)
    message(FATAL_ERROR "Packing a .tar.gz needs GNU tar and gzip (Debian: tar, gzip)")
  endif()
  execute_process(COMMAND "${TAR}" --create --format=gnu --sort=name --owner=root:0
                          --group=root:0 "--mtime=@${EPOCH}" "--directory=${staging}" "${NAME}"
                  COMMAND "${GZIP}" -9 --no-name
                  OUTPUT_FILE "${archive}"
                  COMMAND_ERROR_IS_FATAL ANY)
elseif(FORMAT STREQUAL "zip")
  # Info-ZIP's -X leaves out the owner and the extra time fields; the entries' times are then
  # their files' times, written in UTC and in the order named.
  find_program(ZIP zip)
  find_program(TOUCH touch)
  if(NOT ZIP OR NOT TOUCH)
    message(FATAL_ERROR "Packing a .zip needs Info-ZIP's zip and touch (Debian: zip, coreutils)")
  endif()
  execute_process(COMMAND "${TOUCH}" -h "--date=@${EPOCH}" ${entries}
                  WORKING_DIRECTORY "${staging}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 "${ZIP}" -X -9 --quiet "${archive}"
                          ${entries}
                  WORKING_DIRECTORY "${staging}" COMMAND_ERROR_IS_FATAL ANY)
else()
  message(FATAL_ERROR "unknown FORMAT '${FORMAT}'")
endif()

write_sha256("${archive}")
set(program bin/paridispari)
if(FORMAT STREQUAL "zip")
  set(program bin/paridispari.exe)
endif()
# Its bill of materials adds the tools that packed it to those that built the program.
list(APPEND TOOLS ${TAR} ${GZIP} ${ZIP})
list(TRANSFORM TOOLS PREPEND --tool=)
write_bill_of_materials("${parts}/facts.json" "${archive}" --root "${staging}"
  --program ${NAME}/${program} --version ${VERSION} --source ${SOURCE} --epoch ${EPOCH}
  "--glibc-source=${glibc_source}" ${TOOLS})
