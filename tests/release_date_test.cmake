# Checks the release's date: the top entry of debian/changelog read as dpkg-parsechangelog reads
# it, for each trailer of the table below, and SOURCE_DATE_EPOCH, which wins where it is set and
# stops configuring where it is no date. Where dpkg-parsechangelog is installed, it reads each
# trailer too, so that the table stays dpkg's.
# Called by CTest as: cmake -P release_date_test.cmake
# and by itself, to read one date as configuring does: cmake -DCHANGELOG=... -P ...
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/release_date.cmake)
if(DEFINED CHANGELOG)
  paridispari_release_date("${CHANGELOG}")
  message("read: ${PARIDISPARI_RELEASE_DAY} ${PARIDISPARI_RELEASE_EPOCH}")
  return()
endif()

# Each row: the time that dpkg reads, in brackets where configuring refuses it, or "-" where dpkg
# reads none (it warns of each of these), then the top entry's trailer between bars, so that its
# blanks show. <tab>, <ff> and <vt> stand for those blanks. An older entry, dated otherwise,
# follows it.
set(rows [[
1797757200| -- paridispari authors <paridispari@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- José Núñez <jose@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- 王小明 <wang@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000 <tab>|
1796547600| -- A <a@example.org>  Sun,  6 Dec 2026 09:00:00 +0000|
1796547600| -- A <a@example.org>  Sun,6 Dec 2026 09:00:00 +0000|
1796547600| -- A <a@example.org>  6 Dec 2026 09:00:00 +0000|
1797757200| -- A <a@example.org>  Sun,<tab>20<tab>Dec 2026  09:00:00<tab>+0000|
1797757200| -- A <a@example.org>  Sun,<ff>20<vt>Dec 2026 09:00:00 +0000|
1797757200| -- A <a@example.org>  Sun, 20 DEC 2026 9:00:00 +0000|
1797791400| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 -0930|
1797706800| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +1400|
1797751260| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0099|
1709197200| -- A <a@example.org>  Thu, 29 Feb 2024 09:00:00 +0000|
1772528400| -- A <a@example.org>  Tue, 31 Feb 2026 09:00:00 +0000|
(1796029200)| -- A <a@example.org>  Mon, 00 Dec 2026 09:00:00 +0000|
(1767258000)| -- A <a@example.org>  Sun, 00 Jan 2026 09:00:00 +0000|
(-2178457200)| -- A <a@example.org>  Thu, 20 Dec 1900 09:00:00 +0000|
(-3600)| -- A <a@example.org>  Thu, 01 Jan 1970 00:00:00 +0100|
(-1)| -- A <a@example.org>  Wed, 31 Dec 1969 23:59:59 +0000|
0| -- A <a@example.org>  Thu, 01 Jan 1970 00:00:00 +0000|
253402300799| -- A <a@example.org>  Fri, 31 Dec 9999 23:59:59 +0000|
1797757200| -- A <a@example.org> Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- A <a@example.org>  Xyz, 20 Dec 2026 09:00:00 +0000|
-| -- A <a@example.org>   Sun, 20 Dec 2026 09:00:00 +0000|
-| -- A <a@example.org>  Sun , 20 Dec 2026 09:00:00 +0000|
-| -- A <a@example.org>  Sun, 20 Dec 2026 24:00:00 +0000|
-| -- A <a@example.org>  Sun, 20 Dec 2026 09:60:00 +0000|
-| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:60 +0000|
-| -- A <a@example.org>  Sun, 20 Dec 2026 09:00 +0000|
-| -- A <a@example.org>  Sun, 32 Dec 2026 09:00:00 +0000|
-| -- A <a@example.org>  Sun, 20 December 2026 09:00:00 +0000|
-| -- A <a@example.org>  Sun, 20 Sept 2026 09:00:00 +0000|
-| -- A <a@example.org>  Sun, 20 Dec 1899 09:00:00 +0000|
-| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000 UTC|
-| --A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
-|  -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
-| — A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
-|-- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
-|(no trailer)|
]])

set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/release_date_test")
file(REMOVE_RECURSE "${work_dir}")
file(MAKE_DIRECTORY "${work_dir}")
set(changelog "${work_dir}/changelog")
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
string(ASCII 9 tab)
string(ASCII 11 vt)
string(ASCII 12 ff)
set(failures "")

# Writes a changelog whose top entry ends in the line TRAILER, above an older, dated one.
function(write_changelog trailer)
  file(WRITE "${changelog}" "paridispari (1.0.1-1) unstable; urgency=medium\n\n  * Fixes.\n\n\
${trailer}\n\nparidispari (1.0.0-1) unstable; urgency=medium\n\n  * First release.\n\n\
 -- A <a@example.org>  Tue, 01 Dec 2026 09:00:00 +0000\n")
endfunction()

# Sets OUT to the lines of the bracketed TABLE, blank ones left out, and stops on a line that does
# not match PATTERN, so that no row of a table is passed over.
function(table_rows table pattern out)
  string(REPLACE "\n" ";" rows "${table}")
  list(REMOVE_ITEM rows "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "${pattern}")
      message(FATAL_ERROR "a row of the table does not match ${pattern}: ${row}")
    endif()
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

set(trailer_row "^(\\(?)([-0-9]+)\\)?\\|(.*)\\|$")
table_rows("${rows}" "${trailer_row}" rows)
foreach(row IN LISTS rows)
  string(REGEX MATCH "${trailer_row}" row "${row}")
  set(expected "${CMAKE_MATCH_2}")
  if(expected STREQUAL "-")
    set(expected "")
  endif()
  set(taken "${expected}")
  if(CMAKE_MATCH_1)
    set(taken "")
  endif()
  string(REPLACE "<tab>" "${tab}" trailer "${CMAKE_MATCH_3}")
  string(REPLACE "<ff>" "${ff}" trailer "${trailer}")
  string(REPLACE "<vt>" "${vt}" trailer "${trailer}")
  write_changelog("${trailer}")
  paridispari_changelog_epoch("${changelog}" epoch why)
  # Where it takes no date, it says why, naming the trailer's line or the top entry's lines.
  if(NOT epoch STREQUAL taken
     OR (epoch STREQUAL "" AND NOT why MATCHES "changelog(:5: |: the top entry, lines 1 to [35],)"))
    string(APPEND failures "'${trailer}': read '${epoch}' (${why}), expected '${taken}'\n")
  endif()
  if(DPKG_PARSECHANGELOG)
    execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${changelog}" -S Timestamp
                    OUTPUT_VARIABLE dpkg_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT dpkg_epoch STREQUAL expected)
      string(APPEND failures "'${trailer}': dpkg reads '${dpkg_epoch}', the table '${expected}'\n")
    endif()
  endif()
endforeach()
if(NOT DPKG_PARSECHANGELOG)
  message(STATUS "dpkg-parsechangelog is not installed: the table is not held against it")
endif()

# Each row: SOURCE_DATE_EPOCH, or <unset>, then the top entry's trailer, or "." for one dated
# 2026-12-20, between bars, then what configuring reads or says.
set(cases [[
|<unset>|.|read: 2026-12-20 1797757200
||.|read: 2026-12-20 1797757200
|1700000000|.|read: 2023-11-14 1700000000
|0001700000000|.|read: 2023-11-14 1700000000
|0|.|read: 1970-01-01 0
|253402300799|.|read: 9999-12-31 253402300799
|1700000000| -- A <a@example.org>  Sun, 00 Jan 2026 09:00:00 +0000|read: 2023-11-14 1700000000
|<unset>| -- A <a@example.org>  Wed, 31 Dec 1969 23:59:59 +0000|Release date: none. \
debian/changelog:5: no date
|abc|.|SOURCE_DATE_EPOCH is 'abc', which is not a date
|-1|.|SOURCE_DATE_EPOCH is '-1', which is not a date
| 1700000000|.|SOURCE_DATE_EPOCH is ' 1700000000', which is not a date
|1e9|.|SOURCE_DATE_EPOCH is '1e9', which is not a date
|253402300800|.|SOURCE_DATE_EPOCH is 253402300800, later than the year 9999
|99999999999999999999|.|SOURCE_DATE_EPOCH is 99999999999999999999, later than the year 9999
]])
string(REPLACE "\\\n" "" cases "${cases}")
set(case_row "^\\|([^|]*)\\|([^|]*)\\|(.+)$")
table_rows("${cases}" "${case_row}" cases)
set(changelog "${work_dir}/debian/changelog")
foreach(case IN LISTS cases)
  string(REGEX MATCH "${case_row}" case "${case}")
  set(value "${CMAKE_MATCH_1}")
  set(trailer "${CMAKE_MATCH_2}")
  set(expected "${CMAKE_MATCH_3}")
  if(trailer STREQUAL ".")
    set(trailer " -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000")
  endif()
  write_changelog("${trailer}")
  set(environment "SOURCE_DATE_EPOCH=${value}")
  if(value STREQUAL "<unset>")
    set(environment --unset=SOURCE_DATE_EPOCH)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${CMAKE_COMMAND}"
                          -DCHANGELOG=debian/changelog -P "${CMAKE_CURRENT_LIST_FILE}"
                  WORKING_DIRECTORY "${work_dir}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  # CMake folds the lines of an error's message.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(FIND "${output}" "${expected}" found)
  # Only a SOURCE_DATE_EPOCH that is set is ever named.
  if(found LESS 0 OR (expected MATCHES "^(read|Release)" AND NOT status EQUAL 0)
     OR (NOT expected MATCHES "^(read|Release)" AND status EQUAL 0)
     OR (value MATCHES "^(<unset>)?$" AND output MATCHES "SOURCE_DATE_EPOCH"))
    string(APPEND failures "SOURCE_DATE_EPOCH '${value}', '${trailer}': status ${status}, "
                           "expected '${expected}', got: ${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
