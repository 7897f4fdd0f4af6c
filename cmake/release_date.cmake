# The release, as dpkg-parsechangelog reads the top entry of debian/changelog: its version, its
# distribution and its date, which dates the manual page and the release files. Where
# SOURCE_DATE_EPOCH is set when configuring, it is the date instead. Without dpkg-dev, the page is
# dated by CHANGELOG.md's entry for the version, and the release targets stop; so too without
# debian/changelog.

# Sets PARIDISPARI_RELEASE_EPOCH to the release's date in seconds since 1970 UTC and
# PARIDISPARI_RELEASE_DAY to its day in UTC (YYYY-MM-DD), both "" where no date is known, and
# PARIDISPARI_UNRELEASABLE to why CHANGELOG makes no release of VERSION, or "", and says in a
# status line where the date came from. NOTES is CHANGELOG.md. A SOURCE_DATE_EPOCH that is set but
# is not a date from 1970 to 9999, digits only, stops configuring; set to "", it counts as unset.
function(paridispari_release changelog notes version)
  set(source_date_epoch "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  set(source_date_epoch_as_set "${source_date_epoch}")
  if(source_date_epoch MATCHES "^[0-9]+$")
    string(REGEX REPLACE "^0+([0-9])" "\\1" source_date_epoch "${source_date_epoch}")
    # The last second of 9999, the latest that GCC takes for __DATE__.
    if(source_date_epoch GREATER 253402300799)
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is ${source_date_epoch_as_set}, later than the year "
                          "9999")
    endif()
  elseif(NOT source_date_epoch STREQUAL "")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${source_date_epoch}', which is not a date: it "
                        "must be seconds since 1970 UTC, digits only, or unset")
  endif()

  # dpkg's fields of the top entry, and what it says of the changelog, quoted on one line.
  find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
  set(status "")
  set(fields "")
  set(said "")
  set(dpkg_installed FALSE)
  if(DPKG_PARSECHANGELOG AND EXISTS "${DPKG_PARSECHANGELOG}")
    set(dpkg_installed TRUE)
  endif()
  if(dpkg_installed AND EXISTS "${changelog}")
    execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${changelog}"
                    OUTPUT_VARIABLE fields ERROR_VARIABLE said RESULT_VARIABLE status)
  endif()
  # A status that is no number says that dpkg-parsechangelog could not be run.
  set(dpkg_dev FALSE)
  if(status MATCHES "^[0-9]+$")
    set(dpkg_dev TRUE)
  endif()
  foreach(field IN ITEMS Version Distribution Maintainer Date Timestamp)
    set(${field} "")
    if(status EQUAL 0 AND "\n${fields}" MATCHES "\n${field}: ([^\n]*)")
      set(${field} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(REGEX REPLACE "dpkg-parsechangelog: [^ :]+: +" "" said "${said}")
  string(STRIP "${said}" said)
  string(REPLACE "\n" "; " said "${said}")
  paridispari_quoted(said "${said}")
  if(NOT said STREQUAL "")
    set(said " (${said})")
  endif()

  # The top entry's heading is the first line that is not blank, as dpkg reads it; its trailer is
  # the first line that holds its maintainer and date, with the one or two blanks that dpkg takes
  # before the date.
  set(heading "")
  set(trailer "")
  set(trailer_line "")
  if(dpkg_dev)
    file(READ "${changelog}" text)
    string(REGEX MATCH "^[ \t\n]*\n" blank "${text}")
    string(REGEX MATCHALL "\n" blank_lines "${blank}")
    list(LENGTH blank_lines heading)
    math(EXPR heading "${heading} + 1")
    foreach(written IN ITEMS " -- ${Maintainer} ${Date}" " -- ${Maintainer}  ${Date}")
      string(FIND "${text}" "\n${written}" at)
      if(at GREATER_EQUAL 0)
        paridispari_quoted(trailer "${written}")
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX MATCHALL "\n" lines "\n\n${before}")
        list(LENGTH lines trailer_line)
        set(trailer_line ":${trailer_line}")
        break()
      endif()
    endforeach()
  endif()

  set(epoch "")
  set(undated "")
  if(NOT dpkg_installed OR (EXISTS "${changelog}" AND NOT dpkg_dev))
    set(undated "dpkg-parsechangelog (Debian: dpkg-dev), which reads ${changelog}, is not \
installed")
  elseif(NOT EXISTS "${changelog}")
    set(undated "${changelog}, which dates the release, does not exist")
  elseif(Timestamp STREQUAL "")
    set(undated "dpkg-parsechangelog reads no date in the top entry of ${changelog}${said}")
  elseif(Timestamp MATCHES "^-[0-9]+$")
    set(undated "${changelog}${trailer_line}: the top entry's trailer dates it before 1970: \
'${trailer}'")
  elseif(NOT Timestamp MATCHES "^[0-9]+$")
    paridispari_quoted(Timestamp "${Timestamp}")
    set(undated "${changelog}:${heading}: dpkg-parsechangelog reads the top entry's Timestamp as \
'${Timestamp}', which is no number of seconds since 1970${said}")
  elseif(Timestamp GREATER 253402300799)
    set(undated "${changelog}${trailer_line}: the top entry's trailer dates it after the year \
9999: '${trailer}'")
  else()
    set(epoch ${Timestamp})
  endif()

  set(unreleasable "${undated}")
  string(REGEX REPLACE "^([0-9]+:)?(.*)-[^-]*$" "\\2" upstream "${Version}")
  paridispari_quoted(Version "${Version}")
  if(dpkg_dev AND Version MATCHES "-" AND upstream VERSION_GREATER version)
    set(unreleasable "${changelog}:${heading}: the top entry is for '${Version}', newer than \
${version}, the version in project(): raise project()'s VERSION to ${upstream}, or add an entry \
for ${version}-1 with dch -v ${version}-1")
  elseif(dpkg_dev AND NOT Version STREQUAL "${version}-1")
    set(unreleasable "${changelog}:${heading}: the top entry is not for ${version}-1, the version \
in project(), but '${Version}'${said}: add an entry with dch -v ${version}-1")
  elseif(Distribution STREQUAL "UNRELEASED")
    set(unreleasable "${changelog}:${heading}: the top entry is UNRELEASED: mark it released with \
dch --release")
  endif()

  set(date_source "debian/changelog")
  if(NOT source_date_epoch STREQUAL "")
    set(epoch ${source_date_epoch})
    set(date_source "SOURCE_DATE_EPOCH")
  endif()
  set(release_day "")
  if(NOT epoch STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP release_day "%Y-%m-%d" UTC)
    string(TIMESTAMP time "%H:%M:%S" UTC)
    # Set to "", the variable would stay defined for the rest of configuring.
    if(source_date_epoch_as_set STREQUAL "")
      unset(ENV{SOURCE_DATE_EPOCH})
    else()
      set(ENV{SOURCE_DATE_EPOCH} "${source_date_epoch_as_set}")
    endif()
    message(STATUS "Release date: ${release_day} ${time} UTC, from ${date_source}")
  elseif(NOT dpkg_dev)
    # Without dpkg's reading of debian/changelog, the page takes the day of the version's entry in
    # the notes.
    paridispari_notes_day(release_day why "${notes}" "${version}")
    if(release_day STREQUAL "")
      message(STATUS "Release date: none. ${undated}, and ${why}. The manual page is undated, and "
                     "the release targets stop")
    else()
      message(STATUS "Release date: ${release_day}, the day of CHANGELOG.md's entry for "
                     "${version}, as ${undated}. The manual page takes it, and the release "
                     "targets stop")
    endif()
  else()
    message(STATUS "Release date: none. ${undated}. The manual page is undated, and the release "
                   "targets stop")
  endif()
  set(PARIDISPARI_RELEASE_DATED_BY "${date_source}" PARENT_SCOPE)
  set(PARIDISPARI_RELEASE_EPOCH "${epoch}" PARENT_SCOPE)
  set(PARIDISPARI_RELEASE_DAY "${release_day}" PARENT_SCOPE)
  set(PARIDISPARI_UNRELEASABLE "${unreleasable}" PARENT_SCOPE)
endfunction()

# Sets OUT to TEXT as the project quotes another tool's words: on one line of at most 200
# characters, each control character shown as \xNN.
function(paridispari_quoted out text)
  foreach(code RANGE 1 31)
    string(ASCII ${code} character)
    math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x(.)$" "0x0\\1" hex "${hex}")
    string(REPLACE "0x" "\\x" hex "${hex}")
    string(REPLACE "${character}" "${hex}" text "${text}")
  endforeach()
  string(ASCII 127 character)
  string(REPLACE "${character}" "\\x7f" text "${text}")
  string(LENGTH "${text}" length)
  if(length GREATER 200)
    # Cut before the last whole character, then mark the cut.
    string(SUBSTRING "${text}" 0 197 text)
    string(HEX "${text}" hex)
    if(hex MATCHES "([89a-f][0-9a-f])+$")
      string(LENGTH "${CMAKE_MATCH_0}" partial)
      math(EXPR keep "197 - ${partial} / 2")
      string(SUBSTRING "${text}" 0 ${keep} text)
    endif()
    string(APPEND text "...")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets DAY to the day (YYYY-MM-DD) of the entry "## VERSION - <day>" in the notes NOTES, or to ""
# where there is none, and WHY to why not.
function(paridispari_notes_day day why notes version)
  set(${day} "" PARENT_SCOPE)
  get_filename_component(name "${notes}" NAME)
  if(NOT EXISTS "${notes}")
    set(${why} "${name} does not exist" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "." "\\." entry "${version}")
  file(STRINGS "${notes}" entry REGEX "^## ${entry} - " LIMIT_COUNT 1)
  string(REGEX REPLACE "^## [^ ]* - " "" written "${entry}")
  paridispari_quoted(written "${written}")
  if(entry STREQUAL "")
    set(${why} "${name} has no entry '## ${version} - <day>'" PARENT_SCOPE)
    return()
  endif()
  # A day of the calendar: months of 31 days but four, and February's 29th in leap years.
  set(calendar_day FALSE)
  if(written MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "1${CMAKE_MATCH_2} - 100")
    math(EXPR date "1${CMAKE_MATCH_3} - 100")
    set(days 31)
    if(month EQUAL 4 OR month EQUAL 6 OR month EQUAL 9 OR month EQUAL 11)
      set(days 30)
    elseif(month EQUAL 2)
      math(EXPR by_4 "${year} % 4")
      math(EXPR by_100 "${year} % 100")
      math(EXPR by_400 "${year} % 400")
      set(days 28)
      if((by_4 EQUAL 0 AND NOT by_100 EQUAL 0) OR by_400 EQUAL 0)
        set(days 29)
      endif()
    endif()
    if(month GREATER_EQUAL 1 AND month LESS_EQUAL 12 AND date GREATER_EQUAL 1
       AND date LESS_EQUAL days)
      set(calendar_day TRUE)
    endif()
  endif()
  if(NOT calendar_day)
    set(${why} "${name}'s entry for ${version} gives the day '${written}', which is no day of the \
calendar (YYYY-MM-DD)" PARENT_SCOPE)
    return()
  endif()
  set(${day} "${written}" PARENT_SCOPE)
endfunction()
