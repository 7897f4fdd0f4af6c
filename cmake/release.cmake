# What the program installs, and the targets that make its release files:
#   release_archive  the program stripped, with its documents, in one .tar.gz (Linux) or .zip
#                    (Windows) named for the version and the platform;
#   source_archive   the committed tree, as the source release;
#   glibc_source     the C library's source, for the static Linux programs (not on Windows);
#   debian_package   the Debian package, built from the source release (not on Windows).
# Each release file gets a .sha256 beside it in sha256sum's format, and with
# PARIDISPARI_RELEASE_CHECKS its checks, as tests labelled release that the package-* workflows run
# once they have made it.
include(GNUInstallDirs)
find_package(Git QUIET)
include(cmake/release_date.cmake)
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
# A release is of the version that project() names, dated and released by the top entry of
# debian/changelog. Where it is not, each release target stops first and says why; the Debian
# package's build, which configures with PARIDISPARI_RELEASE_BUILD, stops when configuring.
paridispari_release(${changelog} ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION})
set(stop_unreleasable "")
if(PARIDISPARI_UNRELEASABLE)
  # Written to a file, as dpkg's words may hold what a command line would split.
  file(WRITE ${PROJECT_BINARY_DIR}/unreleasable.txt "No release: ${PARIDISPARI_UNRELEASABLE}\n")
  set(stop_unreleasable COMMAND ${CMAKE_COMMAND} -E cat ${PROJECT_BINARY_DIR}/unreleasable.txt
                        COMMAND ${CMAKE_COMMAND} -E false)
  if(PARIDISPARI_RELEASE_BUILD)
    message(FATAL_ERROR "No release: ${PARIDISPARI_UNRELEASABLE}")
  endif()
endif()
if(PARIDISPARI_RELEASE_CHECKS)
  enable_testing()
endif()
# Wine's tests declare a fixture that keeps its server up, which the checks that run the program
# under Wine share.
if(NOT DEFINED wine_fixture)
  set(wine_fixture "")
endif()
# The version of Debian's glibc-source installed, which names the C library's source release.
set(glibc_version "")
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} glibc-source
                  OUTPUT_VARIABLE glibc_version ERROR_QUIET)
endif()

# The release checks of each kind of release file stand in tests/release/<kind>.sh, one
# check_<check> function each, and those that read its documents in tests/release/<kind>.py, one
# check_<check> function each; a check's line may name after "when:" the conditions under which
# the build declares it: git (a git checkout), native (no cross build), emulator (a cross build
# with its emulator). Configuring stops where a check is written in another form or twice, a
# condition is unknown, a kind has no contents check, which unpacks the file for the others, or a
# file that is no kind's defines a check.
set(release_kinds linux windows source glibc deb)
set(release_condition_git FALSE)
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  set(release_condition_git TRUE)
endif()
set(release_condition_native TRUE)
if(CMAKE_CROSSCOMPILING)
  set(release_condition_native FALSE)
endif()
set(release_condition_emulator FALSE)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(release_condition_emulator TRUE)
endif()
foreach(kind IN LISTS release_kinds)
  set(release_checks_${kind} "")
  set(release_undeclared_${kind} "")
endforeach()
file(GLOB release_check_files RELATIVE ${PROJECT_SOURCE_DIR} tests/release/*.sh)
file(GLOB release_check_modules RELATIVE ${PROJECT_SOURCE_DIR} tests/release/*.py)
list(APPEND release_check_files ${release_check_modules})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${release_check_files})
foreach(script IN LISTS release_check_files)
  get_filename_component(kind ${script} NAME_WE)
  set(form "^check_([a-z0-9_]+)\\(\\) {")
  set(written "check_<name>() {")
  if(script MATCHES "\\.py$")
    set(form "^def check_([a-z0-9_]+)\\(\\):")
    set(written "def check_<name>():")
  endif()
  file(STRINGS ${script} lines REGEX "check_[A-Za-z0-9_]* *\\(")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "${form}")
      message(FATAL_ERROR "${script}: a check's line is not '${written}', with its "
                          "conditions after '# when:': ${line}")
    endif()
    set(check ${CMAKE_MATCH_1})
    if(check IN_LIST release_checks_${kind} OR check IN_LIST release_undeclared_${kind})
      message(FATAL_ERROR "${script} defines the check ${check}, which another file of the kind "
                          "${kind} defines too")
    endif()
    set(conditions "")
    if(line MATCHES "# when: ([a-z, ]+)$")
      string(REPLACE "," ";" conditions "${CMAKE_MATCH_1}")
    endif()
    if(NOT kind IN_LIST release_kinds)
      list(JOIN release_kinds ", " kinds)
      message(FATAL_ERROR "${script} defines the check ${check}, which no release file declares: "
                          "each kind's checks stand in tests/release/<kind>.sh, for the kinds "
                          "${kinds}")
    endif()
    set(declared TRUE)
    foreach(condition IN LISTS conditions)
      string(STRIP "${condition}" condition)
      if(NOT DEFINED release_condition_${condition})
        message(FATAL_ERROR "${script}: the check ${check} names the condition '${condition}', "
                            "which is none of git, native and emulator: no build declares it")
      elseif(NOT release_condition_${condition})
        set(declared FALSE)
      endif()
    endforeach()
    if(declared)
      list(APPEND release_checks_${kind} ${check})
    else()
      list(APPEND release_undeclared_${kind} ${check})
    endif()
  endforeach()
endforeach()
foreach(kind IN LISTS release_kinds)
  if(NOT contents IN_LIST release_checks_${kind})
    message(FATAL_ERROR "tests/release/${kind}.sh defines no check_contents, the check that the "
                        "build declares first, which unpacks the release file for the others")
  endif()
endforeach()

# Declares the checks of the release file FILE of the kind KIND, which the target TARGET makes,
# as the tests release.KIND.CHECK, labelled release and TARGET, that tests/release/run.sh runs
# with what the build knows of the file. The contents check sets the others' fixture up.
function(paridispari_release_checks target kind file)
  if(NOT PARIDISPARI_RELEASE_CHECKS)
    return()
  endif()
  foreach(check IN LISTS release_checks_${kind})
    set(test release.${kind}.${check})
    add_test(NAME ${test} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/run.sh ${check})
    # A check that this machine cannot run says why and exits 77.
    set_tests_properties(${test} PROPERTIES LABELS "release;${target}"
      SKIP_RETURN_CODE 77 FIXTURES_REQUIRED "${kind};${wine_fixture}" ENVIRONMENT
      "KIND=${kind};FILE=${file};UNPACKED=${PROJECT_BINARY_DIR}/release-check/${kind};\
SOURCE_DIR=${PROJECT_SOURCE_DIR};BUILD_DIR=${PROJECT_BINARY_DIR};VERSION=${PROJECT_VERSION};\
EPOCH=${PARIDISPARI_RELEASE_EPOCH};PROCESSOR=${CMAKE_SYSTEM_PROCESSOR};NM=${CMAKE_NM};\
MAP=${PARIDISPARI_LINK_MAP};\
OBJDUMP=${CMAKE_OBJDUMP};READELF=${CMAKE_READELF};STRIP=${CMAKE_STRIP};ARCHIVER=${CMAKE_AR};\
CXX_COMPILER=${CMAKE_CXX_COMPILER};CXX_FLAGS=${CMAKE_CXX_FLAGS};GIT=${GIT_EXECUTABLE};\
GLIBC_VERSION=${glibc_version};TOOLCHAIN=${toolchain};EMULATED_BY=${PARIDISPARI_EMULATED_BY};\
EMULATOR_MISSING=${PARIDISPARI_EMULATOR_MISSING};\
EMULATOR=$<JOIN:$<TARGET_PROPERTY:paridispari,CROSSCOMPILING_EMULATOR>,|>")
  endforeach()
  set_tests_properties(release.${kind}.contents PROPERTIES FIXTURES_REQUIRED "${wine_fixture}"
                       FIXTURES_SETUP ${kind})
endfunction()

# The unit tests of the program that reads the release files' facts, cmake/release_facts, each
# of a reader on small fixtures (tests/release_facts/test_<reader>.py), run in the builds that
# make release files.
if(PARIDISPARI_RELEASE_CHECKS)
  file(GLOB release_facts_tests RELATIVE ${PROJECT_SOURCE_DIR}/tests/release_facts
       tests/release_facts/test_*.py)
  foreach(test IN LISTS release_facts_tests)
    string(REGEX REPLACE "^test_|\\.py$" "" reader ${test})
    add_test(NAME release_facts.${reader}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release_facts/run.sh ${reader})
    set_tests_properties(release_facts.${reader} PROPERTIES LABELS "release;release_archive"
                         SKIP_RETURN_CODE 77)
  endforeach()
endif()

if(MINGW)
  # Stripping rewrites a Windows program's header, and binutils would stamp the time of the strip
  # into it unless this fixes the time to the one the link wrote (none).
  install(CODE "set(ENV{SOURCE_DATE_EPOCH} 0)")
endif()
install(TARGETS paridispari RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The README opens with how to run the program from each platform's archive; the copy that ships
# keeps the line for its own platform only. The shipped copies are written to a folder of their
# own, so that no build, even in the source tree, writes over the sources.
set(documents ${PROJECT_BINARY_DIR}/documents)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md LICENSE CHANGELOG.md)
file(READ README.md readme)
include(cmake/documents.cmake)
if(WIN32)
  string(REGEX REPLACE "\n- Linux: [^\n]*" "" readme "${readme}")
  foreach(document IN ITEMS README.md LICENSE CHANGELOG.md)
    if(document STREQUAL "README.md")
      set(text "${readme}")
    else()
      file(READ ${document} text)
    endif()
    paridispari_windows_text(text "${text}")
    get_filename_component(name ${document} NAME_WE)
    file(WRITE ${documents}/${name}.txt "${text}")
    install(FILES ${documents}/${name}.txt DESTINATION .)
  endforeach()
  math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(release_name ${PROJECT_NAME}-${PROJECT_VERSION}-win${bits})
  set(release_format zip)
  set(kind windows)
  set(release_documents .)
else()
  string(REGEX REPLACE "\n- Windows: [^\n]*" "" readme "${readme}")
  # The page names the version, from project(), and is dated by the release.
  set(VERSION ${PROJECT_VERSION})
  set(RELEASE_DATE ${PARIDISPARI_RELEASE_DAY})
  configure_file(man/paridispari.1.in paridispari.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/paridispari.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(linked_documents LICENSE CHANGELOG.md)
  if(PARIDISPARI_RELEASE_BUILD)
    # The Debian package ships the licence as its copyright file and the changelog as
    # changelog.gz, and its README says how to run the program as the package installs it.
    string(REGEX REPLACE "\nFrom an unpacked release archive, [^\n]*\n- Linux: [^\n]*"
           "\nInstalled from the Debian package:\n- `paridispari`, and its manual page: \
`man paridispari`." readme "${readme}")
    paridispari_rename_links(readme "${readme}" LICENSE copyright CHANGELOG.md changelog.gz)
    set(linked_documents "")
  endif()
  file(WRITE ${documents}/README.md "${readme}")
  install(FILES ${documents}/README.md ${linked_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(release_name
      ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
  set(release_format tar.gz)
  set(kind linux)
  set(release_documents ${CMAKE_INSTALL_DOCDIR})
endif()
# The toolchain file, which glibc.txt names for relinking, as a path in the sources.
# CMake keeps it as given, which a configure run again in the same build may give relative.
set(toolchain "")
if(CMAKE_TOOLCHAIN_FILE)
  get_filename_component(toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  file(RELATIVE_PATH toolchain ${PROJECT_SOURCE_DIR} ${toolchain})
endif()
# The programs that build the program, which its bill of materials names.
set(build_tools ${CMAKE_CXX_COMPILER} ${CMAKE_LINKER} ${CMAKE_STRIP} ${CMAKE_COMMAND})
if(WIN32)
  list(APPEND build_tools ${CMAKE_RC_COMPILER})
endif()
add_custom_target(release_archive ${stop_unreleasable}
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG>
          -DNAME=${release_name} -DFORMAT=${release_format} -DEPOCH=${PARIDISPARI_RELEASE_EPOCH}
          -DDATED_BY=${PARIDISPARI_RELEASE_DATED_BY}
          -DMAP=${PARIDISPARI_LINK_MAP} -DDOCS=${release_documents}
          -DVERSION=${PROJECT_VERSION} -DSOURCE=${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz
          "-DTOOLS=${build_tools}" -DTOOLCHAIN=${toolchain}
          -DMULTILIB=${PARIDISPARI_MULTILIB} -DGLIBC_VERSION=${glibc_version}
          -P ${PROJECT_SOURCE_DIR}/cmake/release_archive.cmake
  COMMENT "Packing ${release_name}.${release_format}"
  VERBATIM)
add_dependencies(release_archive paridispari)
paridispari_release_checks(release_archive ${kind}
                           ${PROJECT_BINARY_DIR}/${release_name}.${release_format})

# The source release holds exactly what git tracks at the commit checked out, packed by git
# itself so that one commit always gives the same bytes; the Debian package is built from it, as
# Debian builds every package from its upstream archive.
set(source_archive ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
if(Git_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  # A custom target always runs: the commit checked out may have changed since the last build.
  add_custom_target(source_archive ${stop_unreleasable}
    COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DPREFIX=${PROJECT_NAME}-${PROJECT_VERSION} -DARCHIVE=${source_archive}
            -P ${PROJECT_SOURCE_DIR}/cmake/source_archive.cmake
    BYPRODUCTS ${source_archive} ${source_archive}.sha256
    COMMENT "Packing the committed tree into ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
    VERBATIM)
  paridispari_release_checks(source_archive source ${source_archive})
else()
  add_custom_target(source_archive ${stop_unreleasable}
    COMMAND ${CMAKE_COMMAND} -E echo "A source release is packed from a git checkout, with git."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

if(NOT WIN32)
  # The static Linux programs hold the C library, whose licence, the LGPL, asks that its source
  # go with them: Debian's glibc-source, of the version of the libc6-dev installed.
  set(glibc_source ${PROJECT_BINARY_DIR}/glibc-${glibc_version}-source.tar)
  add_custom_target(glibc_source ${stop_unreleasable}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=/usr/src/glibc -DPREFIX=glibc-${glibc_version}
            -DARCHIVE=${glibc_source} -DEPOCH=${PARIDISPARI_RELEASE_EPOCH}
            -P ${PROJECT_SOURCE_DIR}/cmake/glibc_source.cmake
    COMMENT "Packing the C library's source into glibc-${glibc_version}-source.tar"
    VERBATIM)
  paridispari_release_checks(glibc_source glibc ${glibc_source})

  add_custom_target(debian_package ${stop_unreleasable}
    COMMAND ${CMAKE_COMMAND} -DARCHIVE=${source_archive}
            -DPREFIX=${PROJECT_NAME}-${PROJECT_VERSION} -DWORK_DIR=${PROJECT_BINARY_DIR}
            -DVERSION=${PROJECT_VERSION} -DEPOCH=${PARIDISPARI_RELEASE_EPOCH}
            -DGLIBC_VERSION=${glibc_version} -P ${PROJECT_SOURCE_DIR}/cmake/debian_package.cmake
    COMMENT "Building the Debian package from ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
    VERBATIM)
  add_dependencies(debian_package source_archive)
  paridispari_release_checks(debian_package deb ${PROJECT_BINARY_DIR})
endif()
