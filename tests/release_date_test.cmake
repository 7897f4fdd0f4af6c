# Checks what configuring makes of the release's date and version, as dpkg-parsechangelog reads
# them from debian/changelog, with SOURCE_DATE_EPOCH, which wins where it is set and stops
# configuring where it is no date, and without dpkg-dev, where CHANGELOG.md dates the page.
# Called by CTest as: cmake -P release_date_test.cmake
# and by itself, to read one release as configuring does:
#   cmake -DCHANGELOG=... -DNOTES=... -DVERSION=... [-DDPKG_PARSECHANGELOG=...] -P ...
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/release_date.cmake)
if(DEFINED CHANGELOG)
  paridispari_release("${CHANGELOG}" "${NOTES}" "${VERSION}")
  message("read: ${PARIDISPARI_RELEASE_DAY} ${PARIDISPARI_RELEASE_EPOCH}, "
          "no release: ${PARIDISPARI_UNRELEASABLE}.")
  return()
endif()

# Each row: the machine (dpkg, or nodpkg for one without dpkg-dev), SOURCE_DATE_EPOCH or <unset>,
# the changelog below, and what configuring says, in part. Every case is for version 1.0.1.
set(cases [[
|dpkg|<unset>|dated|read: 2026-12-20 1797757200, no release: .
|dpkg||dated|read: 2026-12-20 1797757200, no release: .
|dpkg|1700000000|dated|read: 2023-11-14 1700000000, no release: .
|dpkg|0001700000000|dated|read: 2023-11-14 1700000000, no release: .
|dpkg|0|dated|read: 1970-01-01 0, no release: .
|dpkg|253402300799|dated|read: 9999-12-31 253402300799, no release: .
|dpkg|253402300800|dated|SOURCE_DATE_EPOCH is 253402300800, later than the year 9999
|dpkg|99999999999999999999|dated|SOURCE_DATE_EPOCH is 99999999999999999999, later than the year
|dpkg|abc|dated|SOURCE_DATE_EPOCH is 'abc', which is not a date
|dpkg|-1|dated|SOURCE_DATE_EPOCH is '-1', which is not a date
|dpkg| 1700000000|dated|SOURCE_DATE_EPOCH is ' 1700000000', which is not a date
|dpkg|1e9|dated|SOURCE_DATE_EPOCH is '1e9', which is not a date
|dpkg|<unset>|undated|Release date: none. dpkg-parsechangelog reads no date in the top entry of \
debian/changelog (debian/changelog(l5): badly formatted trailer line; LINE: -- A <a@example.org> \
Sun, 20 Dec 2026 09:00 +0000
|dpkg|<unset>|undated|read: , no release: dpkg-parsechangelog reads no date in the top entry of
|dpkg|1700000000|undated|read: 2023-11-14 1700000000, no release: dpkg-parsechangelog reads no date
|dpkg|<unset>|negative|read: , no release: debian/changelog:5: the top entry's trailer dates it \
before 1970: ' -- A <a@example.org> Thu, 01 Jan 1970 00:00:00 +0100'.
|dpkg|<unset>|negative one blank|read: , no release: debian/changelog:5: the top entry's trailer \
dates it before 1970: ' -- A <a@example.org> Thu, 01 Jan 1970 00:00:00 +0100'.
|dpkg|<unset>|day 0|read: 2026-11-30 1796029200, no release: .
|dpkg|<unset>|empty|read: , no release: debian/changelog:1: the top entry is not for 1.0.1-1, the \
version in project(), but '' (debian/changelog(l0): found end of file where expected first heading
|dpkg|1700000000|empty|read: 2023-11-14 1700000000, no release: debian/changelog:1: the top entry is
|dpkg|<unset>|long|read: 2026-12-20 1797757200, no release: .
|dpkg|<unset>|unreleased|read: 2026-12-20 1797757200, no release: debian/changelog:1: the top \
entry is UNRELEASED: mark it released with dch --release.
|dpkg|<unset>|older|no release: debian/changelog:1: the top entry is not for 1.0.1-1, the version \
in project(), but '1.0.0-1': add an entry with dch -v 1.0.1-1.
|dpkg|<unset>|older after a blank|no release: debian/changelog:2: the top entry is not for 1.0.1-1
|nodpkg|<unset>|dated|Release date: 2026-12-20, the day of CHANGELOG.md's entry for 1.0.1, as \
dpkg-parsechangelog (Debian: dpkg-dev), which reads debian/changelog, is not installed.
|nodpkg|<unset>|dated|read: 2026-12-20 , no release: dpkg-parsechangelog (Debian: dpkg-dev), \
which reads debian/changelog, is not installed.
|nodpkg|1700000000|dated|read: 2023-11-14 1700000000, no release: dpkg-parsechangelog (Debian: \
dpkg-dev)
|dpkg|<unset>|after 9999|Release date: none. debian/changelog:5: the top entry's trailer dates it \
after the year 9999: ' -- A <a@example.org> Fri, 31 Dec 9999 23:59:59 -1200'. The manual page is \
undated
|dpkg|<unset>|after 9999|read: , no release: debian/changelog:5: the top entry's trailer dates it \
after the year 9999
|dpkg|1700000000|after 9999|read: 2023-11-14 1700000000, no release: debian/changelog:5: the top
|dpkg|<unset>|timestamp abc|read: , no release: debian/changelog:1: dpkg-parsechangelog reads the \
top entry's Timestamp as 'abc', which is no number of seconds since 1970 (debian/changelog(l1): \
unknown key-value Timestamp
|dpkg|<unset>|missing|Release date: 2026-12-20, the day of CHANGELOG.md's entry for 1.0.1, as \
debian/changelog, which dates the release, does not exist. The manual page takes it
|dpkg|<unset>|missing|read: 2026-12-20 , no release: debian/changelog, which dates the release, \
does not exist.
|dpkg|<unset>|newer|no release: debian/changelog:1: the top entry is for '1.0.2-1', newer than \
1.0.1, the version in project(): raise project()'s VERSION to 1.0.2, or add an entry for 1.0.1-1 \
with dch -v 1.0.1-1.
|dpkg|<unset>|escape|(debian/changelog(l5): badly formatted trailer line; LINE: -- A \x1bc \
<a@example.org> Sun, 20 Dec 2026 09:00 +0000;
|dpkg|<unset>|long name|(debian/changelog(l5): badly formatted trailer line; LINE: -- AAAAAAAA
|nodpkg|<unset>|no notes|Release date: none. dpkg-parsechangelog (Debian: dpkg-dev), which reads \
debian/changelog, is not installed, and CHANGELOG.md does not exist. The manual page is undated
|nodpkg|<unset>|no entry|Release date: none. dpkg-parsechangelog (Debian: dpkg-dev), which reads \
debian/changelog, is not installed, and CHANGELOG.md has no entry '## 1.0.1 - <day>'.
|nodpkg|<unset>|no entry|read: , no release: dpkg-parsechangelog (Debian: dpkg-dev)
|nodpkg|<unset>|month 13|and CHANGELOG.md's entry for 1.0.1 gives the day '2026-13-45', which is \
no day of the calendar (YYYY-MM-DD).
|nodpkg|<unset>|april 31|CHANGELOG.md's entry for 1.0.1 gives the day '2026-04-31', which is no
|nodpkg|<unset>|february 29|CHANGELOG.md's entry for 1.0.1 gives the day '2026-02-29', which is no
|nodpkg|<unset>|century 29|CHANGELOG.md's entry for 1.0.1 gives the day '2100-02-29', which is no
|nodpkg|<unset>|leap 29|read: 2028-02-29 , no release: dpkg-parsechangelog (Debian: dpkg-dev)
|nodpkg|<unset>|fourth century 29|read: 2000-02-29 , no release: dpkg-parsechangelog (Debian:
|nodpkg|<unset>|no dashes|CHANGELOG.md's entry for 1.0.1 gives the day '20261220', which is no
]])
set(header "paridispari (1.0.1-1) unstable; urgency=medium\n\n  * Fixes.\n")
set(trailer "\n -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000\n")
set(older "\nparidispari (1.0.0-1) unstable; urgency=medium\n\n  * First release.\n\n\
 -- A <a@example.org>  Tue, 01 Dec 2026 09:00:00 +0000\n")
string(REPEAT "  * One more change.\n" 20000 changes)
set(changelog_dated "${header}${trailer}${older}")
set(changelog_undated "${header}\n -- A <a@example.org>  Sun, 20 Dec 2026 09:00 +0000\n${older}")
set(changelog_negative
    "${header}\n -- A <a@example.org>  Thu, 01 Jan 1970 00:00:00 +0100\n${older}")
set(changelog_negative_one_blank
    "${header}\n -- A <a@example.org> Thu, 01 Jan 1970 00:00:00 +0100\n${older}")
set(changelog_day_0 "${header}\n -- A <a@example.org>  Mon, 00 Dec 2026 09:00:00 +0000\n${older}")
set(changelog_empty "")
set(changelog_after_9999 "${header}\n -- A <a@example.org>  Fri, 31 Dec 9999 23:59:59 -1200\n")
string(REPLACE "urgency=medium" "urgency=medium, timestamp=abc" changelog_timestamp_abc
       "${header}${trailer}")
set(changelog_missing "<missing>")
string(REPLACE "1.0.1-1" "1.0.2-1" changelog_newer "${header}${trailer}${older}")
string(ASCII 27 escape)
set(changelog_escape
    "${header}\n -- A ${escape}c <a@example.org>  Sun, 20 Dec 2026 09:00 +0000\n")
string(REPEAT "A" 1000000 long_name)
set(changelog_long_name
    "${header}\n -- ${long_name} <a@example.org>  Sun, 20 Dec 2026 09:00 +0000\n")
# CHANGELOG.md, as it stands for each case but these.
set(notes "# Changelog\n\n## 1.0.1 - 2026-12-20\n\n## 1.0.0 - 2026-12-01\n")
set(notes_no_notes "<missing>")
set(notes_no_entry "# Changelog\n\n## 1.0.0 - 2026-12-01\n")
foreach(day IN ITEMS "month 13|2026-13-45" "april 31|2026-04-31" "february 29|2026-02-29"
                     "century 29|2100-02-29" "leap 29|2028-02-29" "fourth century 29|2000-02-29"
                     "no dashes|20261220")
  string(REGEX REPLACE "\\|.*" "" kind "${day}")
  string(REGEX REPLACE ".*\\|" "" day "${day}")
  string(REPLACE " " "_" kind "${kind}")
  set(notes_${kind} "# Changelog\n\n## 1.0.1 - ${day}\n")
endforeach()
set(changelog_long "${header}${changes}${trailer}${older}")
string(REPLACE "unstable" "UNRELEASED" changelog_unreleased "${header}${trailer}${older}")
string(REGEX REPLACE "^\n" "" changelog_older "${older}")
set(changelog_older_after_a_blank "${older}")

set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/release_date_test")
file(REMOVE_RECURSE "${work_dir}")
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(NOT DPKG_PARSECHANGELOG)
  message(STATUS "dpkg-parsechangelog is not installed: only the cases without it run")
endif()
# dpkg's messages hold semicolons, which would split the list of rows.
string(REPLACE "\\\n" "" cases "${cases}")
string(REPLACE ";" "<semicolon>" cases "${cases}")
string(REPLACE "\n" ";" cases "${cases}")
list(REMOVE_ITEM cases "")
string(REPEAT "x" 500 line_of_500)
set(case_row "^\\|(dpkg|nodpkg)\\|([^|]*)\\|([^|]+)\\|(.+)$")
set(failures "")
foreach(case IN LISTS cases)
  if(NOT case MATCHES "${case_row}")
    message(FATAL_ERROR "a case does not match ${case_row}: ${case}")
  endif()
  set(machine "${CMAKE_MATCH_1}")
  set(value "${CMAKE_MATCH_2}")
  string(REPLACE "<semicolon>" ";" expected "${CMAKE_MATCH_4}")
  string(REPLACE " " "_" kind "${CMAKE_MATCH_3}")
  if(machine STREQUAL "dpkg" AND NOT DPKG_PARSECHANGELOG)
    continue()
  endif()
  # Each case's files, where it names them, or the dated changelog and the notes.
  foreach(file IN ITEMS changelog notes)
    set(text "${${file}_${kind}}")
    if(NOT DEFINED ${file}_${kind})
      set(text "${changelog_dated}")
      if(file STREQUAL "notes")
        set(text "${notes}")
      endif()
    endif()
    set(path "${work_dir}/debian/changelog")
    if(file STREQUAL "notes")
      set(path "${work_dir}/CHANGELOG.md")
    endif()
    file(REMOVE "${path}")
    if(NOT text STREQUAL "<missing>")
      file(WRITE "${path}" "${text}")
    endif()
  endforeach()
  # dpkg says what it says in the locale's language.
  set(environment LC_ALL=C "SOURCE_DATE_EPOCH=${value}")
  if(value STREQUAL "<unset>")
    set(environment LC_ALL=C --unset=SOURCE_DATE_EPOCH)
  endif()
  set(hidden "")
  if(machine STREQUAL "nodpkg")
    set(hidden "-DDPKG_PARSECHANGELOG=${work_dir}/not-installed/dpkg-parsechangelog")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${CMAKE_COMMAND}"
                          -DCHANGELOG=debian/changelog -DNOTES=CHANGELOG.md -DVERSION=1.0.1
                          ${hidden} -P "${CMAKE_CURRENT_LIST_FILE}"
                  WORKING_DIRECTORY "${work_dir}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  # What the project quotes of dpkg's words stands on one line of at most 200 characters, so that
  # no line it prints comes near 500.
  string(REGEX REPLACE "[^\n]" "x" shape "${output}")
  string(FIND "${shape}" "${line_of_500}" long_line)
  # CMake folds the lines of an error's message.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(FIND "${output}" "${expected}" found)
  # Only a SOURCE_DATE_EPOCH that is set is ever named, and only it stops configuring; no case
  # warns.
  set(stops FALSE)
  if(expected MATCHES "^SOURCE_DATE_EPOCH")
    set(stops TRUE)
  endif()
  if(found LESS 0 OR (stops AND status EQUAL 0) OR (NOT stops AND NOT status EQUAL 0)
     OR long_line GREATER -1 OR output MATCHES "CMake Warning"
     OR (value MATCHES "^(<unset>)?$" AND output MATCHES "SOURCE_DATE_EPOCH"))
    string(APPEND failures "${machine}, SOURCE_DATE_EPOCH '${value}', the changelog ${kind}: "
                           "status ${status}, expected '${expected}', got: ${output}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
