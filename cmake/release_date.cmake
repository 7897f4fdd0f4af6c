# The release, as dpkg-parsechangelog reads the top entry of debian/changelog: its version, its
# distribution and its date, which dates the manual page and the release files. Where
# SOURCE_DATE_EPOCH is set when configuring, it is the date instead. Without dpkg-dev, the page is
# dated by CHANGELOG.md's entry for the version, and the release targets stop.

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

  # dpkg's fields of the top entry, and what it says of the changelog, on one line.
  find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
  set(status "")
  set(fields "")
  set(said "")
  if(DPKG_PARSECHANGELOG)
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
  if(NOT said STREQUAL "")
    set(said " (${said})")
  endif()

  set(epoch "")
  set(undated "")
  if(NOT dpkg_dev)
    set(undated "dpkg-parsechangelog (Debian: dpkg-dev), which reads ${changelog}, is not \
installed")
  elseif(Timestamp MATCHES "^-")
    # The trailer's line, with the one or two blanks that dpkg takes before the date.
    file(READ "${changelog}" text)
    set(trailer " -- ${Maintainer}  ${Date}")
    set(line "")
    foreach(written IN ITEMS " -- ${Maintainer} ${Date}" " -- ${Maintainer}  ${Date}")
      string(FIND "${text}" "\n${written}" at)
      if(at GREATER_EQUAL 0)
        set(trailer "${written}")
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX MATCHALL "\n" lines "\n\n${before}")
        list(LENGTH lines line)
        set(line ":${line}")
        break()
      endif()
    endforeach()
    set(undated "${changelog}${line}: the top entry's trailer dates it before 1970: '${trailer}'")
  elseif(Timestamp STREQUAL "")
    set(undated "dpkg-parsechangelog reads no date in the top entry of ${changelog}${said}")
  else()
    set(epoch ${Timestamp})
  endif()

  # The top entry's heading is the first line that is not blank, as dpkg reads it.
  set(heading "")
  if(dpkg_dev)
    file(READ "${changelog}" text LIMIT 4096)
    string(REGEX MATCH "^[ \t\n]*\n" blank "${text}")
    string(REGEX MATCHALL "\n" blank_lines "${blank}")
    list(LENGTH blank_lines heading)
    math(EXPR heading "${heading} + 1")
  endif()
  set(unreleasable "${undated}")
  if(dpkg_dev AND NOT Version STREQUAL "${version}-1")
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
    # Without dpkg-dev, the page takes the day of the version's entry in the notes.
    string(REPLACE "." "\\." entry "${version}")
    file(STRINGS "${notes}" entry REGEX "^## ${entry} - [0-9]+-[0-9]+-[0-9]+$" LIMIT_COUNT 1)
    string(REGEX REPLACE ".* - " "" release_day "${entry}")
    message(STATUS "Release date: ${release_day}, the day of CHANGELOG.md's entry for "
                   "${version}, as ${undated}. The manual page takes it, and the release "
                   "targets stop")
  else()
    message(STATUS "Release date: none. ${undated}. The manual page is undated, and the release "
                   "targets stop")
  endif()
  set(PARIDISPARI_RELEASE_EPOCH "${epoch}" PARENT_SCOPE)
  set(PARIDISPARI_RELEASE_DAY "${release_day}" PARENT_SCOPE)
  set(PARIDISPARI_UNRELEASABLE "${unreleasable}" PARENT_SCOPE)
endfunction()
