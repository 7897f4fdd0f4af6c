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

# Each row: the time that dpkg reads, or "-" where it reads none (it warns of each of these), then
# the trailer between bars, so that its blanks show. <tab> stands for a tab.
set(rows [[
1797757200| -- paridispari authors <paridispari@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- José Núñez <jose@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- 王小明 <wang@example.org>  Sun, 20 Dec 2026 09:00:00 +0000|
1797757200| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000 <tab>|
1796547600| -- A <a@example.org>  Sun,  6 Dec 2026 09:00:00 +0000|
1796547600| -- A <a@example.org>  Sun,6 Dec 2026 09:00:00 +0000|
1796547600| -- A <a@example.org>  6 Dec 2026 09:00:00 +0000|
1797757200| -- A <a@example.org>  Sun,<tab>20<tab>Dec 2026  09:00:00<tab>+0000|
1797757200| -- A <a@example.org>  Sun, 20 DEC 2026 9:00:00 +0000|
1797791400| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 -0930|
1797706800| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +1400|
1797751260| -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0099|
1709197200| -- A <a@example.org>  Thu, 29 Feb 2024 09:00:00 +0000|
1772528400| -- A <a@example.org>  Tue, 31 Feb 2026 09:00:00 +0000|
1796029200| -- A <a@example.org>  Mon, 00 Dec 2026 09:00:00 +0000|
-2178457200| -- A <a@example.org>  Thu, 20 Dec 1900 09:00:00 +0000|
-3600| -- A <a@example.org>  Thu, 01 Jan 1970 00:00:00 +0100|
253401296400| -- A <a@example.org>  Mon, 20 Dec 9999 09:00:00 +0000|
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
-|(no trailer)|
]])

set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/release_date_test")
file(REMOVE_RECURSE "${work_dir}")
file(MAKE_DIRECTORY "${work_dir}")
set(changelog "${work_dir}/changelog")
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
string(ASCII 9 tab)
set(failures "")

# Writes a changelog whose one entry ends in the line TRAILER.
function(write_changelog trailer)
  file(WRITE "${changelog}"
       "paridispari (1.0.0-1) unstable; urgency=medium\n\n  * First release.\n\n${trailer}\n")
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

set(trailer_row "^([-0-9]+)\\|(.*)\\|$")
table_rows("${rows}" "${trailer_row}" rows)
foreach(row IN LISTS rows)
  string(REGEX MATCH "${trailer_row}" row "${row}")
  set(expected "${CMAKE_MATCH_1}")
  string(REPLACE "<tab>" "${tab}" trailer "${CMAKE_MATCH_2}")
  if(expected STREQUAL "-")
    set(expected "")
  endif()
  write_changelog("${trailer}")
  paridispari_changelog_epoch("${changelog}" epoch)
  if(NOT epoch STREQUAL expected)
    string(APPEND failures "'${trailer}': read '${epoch}', expected '${expected}'\n")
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

# Each row: SOURCE_DATE_EPOCH, or <unset>, between bars, then what configuring reads or says, with
# the changelog's own date 2026-12-20.
write_changelog(" -- A <a@example.org>  Sun, 20 Dec 2026 09:00:00 +0000")
set(cases [[
|<unset>|read: 2026-12-20 1797757200
||read: 2026-12-20 1797757200
|1700000000|read: 2023-11-14 1700000000
|0001700000000|read: 2023-11-14 1700000000
|0|read: 1970-01-01 0
|abc|SOURCE_DATE_EPOCH is 'abc', which is not a date
|-1|SOURCE_DATE_EPOCH is '-1', which is not a date
| 1700000000|SOURCE_DATE_EPOCH is ' 1700000000', which is not a date
|1e9|SOURCE_DATE_EPOCH is '1e9', which is not a date
|9223372036854775807|SOURCE_DATE_EPOCH is 9223372036854775807, too late a time
|99999999999999999999|SOURCE_DATE_EPOCH is 99999999999999999999, too late a time
]])
set(case_row "^\\|(.*)\\|(.+)$")
table_rows("${cases}" "${case_row}" cases)
foreach(case IN LISTS cases)
  string(REGEX MATCH "${case_row}" case "${case}")
  set(value "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  set(environment "SOURCE_DATE_EPOCH=${value}")
  if(value STREQUAL "<unset>")
    set(environment --unset=SOURCE_DATE_EPOCH)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${environment} "${CMAKE_COMMAND}"
                          "-DCHANGELOG=${changelog}" -P "${CMAKE_CURRENT_LIST_FILE}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  # CMake folds the lines of an error's message.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(FIND "${output}" "${expected}" found)
  if(found LESS 0 OR (expected MATCHES "^read" AND NOT status EQUAL 0)
     OR (NOT expected MATCHES "^read" AND status EQUAL 0))
    string(APPEND failures "SOURCE_DATE_EPOCH '${value}': status ${status}, expected "
                           "'${expected}', got: ${output}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
