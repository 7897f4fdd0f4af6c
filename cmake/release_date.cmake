# The release's date, which dates the manual page and the release archives: SOURCE_DATE_EPOCH
# where it is set when configuring, and otherwise the time of the top entry of debian/changelog,
# which every copy of the sources holds and which dpkg-buildpackage dates the Debian package by.

# Sets OUT to the time of the top entry of the Debian changelog CHANGELOG, in seconds since 1970
# UTC, as dpkg-parsechangelog reads it, and WHY to "". Where dpkg would find no date there, or
# one this build does not take (before 1970, or on day 0), OUT is "" and WHY says why, naming
# the line.
function(paridispari_changelog_epoch changelog out why)
  set(epoch "")
  set(reason "${changelog} does not exist")
  if(EXISTS "${changelog}")
    # Read whole, as the maintainer's name may be in any script. The top entry runs from its
    # header up to the next line that starts with no blank, and ends in its own trailer.
    file(READ "${changelog}" text)
    string(REGEX MATCH "^[^\n]*(\n([ \t][^\n]*)?)*" entry "${text}")
    string(REGEX REPLACE "\n+$" "" entry "${entry}")
    string(FIND "${entry}" "\n -- " at)
    string(SUBSTRING "${entry}" 0 ${at} before)
    string(REGEX MATCHALL "\n" lines "\n${before}")
    list(LENGTH lines line)
    if(at LESS 0)
      set(reason "${changelog}: the top entry, lines 1 to ${line}, ends in no trailer line \
' -- Name <mail>  date' as dch writes it")
    else()
      math(EXPR line "${line} + 1")
      string(REGEX MATCH "\n( -- [^\n]*)" trailer "${entry}")
      set(trailer "${CMAKE_MATCH_1}")
      set(reason "${changelog}:${line}: no date from 1970 on that dpkg reads in '${trailer}'")
    endif()
  endif()
  # dpkg's trailer: " -- Name <mail>", one or two blanks, an optional "Weekday,", and then
  # "20 Dec 2026 09:00:00 +0000" with any blanks between the fields, read by strptime. That
  # takes the month in any letter case, days 1 to 31 in any month, counted on from its first,
  # and the offset's hours and minutes as they stand.
  string(ASCII 11 12 vertical_blanks)
  set(s "[ \t\r${vertical_blanks}]")
  if(trailer MATCHES "^ -- .* <.*>  ?([A-Za-z0-9_]+,${s}*)?([0-9][0-9]?)${s}+([A-Za-z]+)${s}+\
([0-9][0-9][0-9][0-9])${s}+([0-9][0-9]?):([0-9][0-9]):([0-9][0-9])${s}+([-+][0-9][0-9][0-9][0-9])\
${s}*$")
    set(day_of_month ${CMAKE_MATCH_2})
    string(TOLOWER "${CMAKE_MATCH_3}" month_name)
    set(year ${CMAKE_MATCH_4})
    set(months jan feb mar apr may jun jul aug sep oct nov dec)
    list(FIND months "${month_name}" month)
    if(month GREATER_EQUAL 0 AND day_of_month GREATER_EQUAL 1 AND day_of_month LESS_EQUAL 31
       AND CMAKE_MATCH_5 LESS_EQUAL 23 AND CMAKE_MATCH_6 LESS_EQUAL 59
       AND CMAKE_MATCH_7 LESS_EQUAL 59)
      math(EXPR time_of_day "${CMAKE_MATCH_5} * 3600 + ${CMAKE_MATCH_6} * 60 + ${CMAKE_MATCH_7}")
      string(SUBSTRING "${CMAKE_MATCH_8}" 0 1 sign)
      string(SUBSTRING "${CMAKE_MATCH_8}" 1 2 offset_hours)
      string(SUBSTRING "${CMAKE_MATCH_8}" 3 2 offset_minutes)
      math(EXPR offset "${sign}(${offset_hours} * 3600 + ${offset_minutes} * 60)")
      # Days since 1970-01-01 of the civil date, by Howard Hinnant's days_from_civil, in a year
      # that starts in March so that the leap day comes last.
      math(EXPR month "${month} + 1")
      if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
      endif()
      math(EXPR era "${year} / 400")
      math(EXPR year_of_era "${year} - ${era} * 400")
      math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day_of_month} - 1")
      math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 \
+ ${day_of_year}")
      math(EXPR epoch
           "(${era} * 146097 + ${day_of_era} - 719468) * 86400 + ${time_of_day} - ${offset}")
    endif()
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(reason "")
  else()
    set(epoch "")
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
  set(${why} "${reason}" PARENT_SCOPE)
endfunction()

# Sets PARIDISPARI_RELEASE_EPOCH to the release's date in seconds since 1970 UTC and
# PARIDISPARI_RELEASE_DAY to its day in UTC (YYYY-MM-DD), both "" where no date is known, and
# PARIDISPARI_CHANGELOG_UNDATED to why CHANGELOG gives no date, or "", and says in a status line
# where the date came from. A SOURCE_DATE_EPOCH that is set but is not a date from 1970 to 9999,
# digits only, stops configuring; set to "", it counts as unset.
function(paridispari_release_date changelog)
  paridispari_changelog_epoch("${changelog}" epoch undated)
  set(date_source "debian/changelog")
  set(source_date_epoch "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  if(source_date_epoch MATCHES "^[0-9]+$")
    set(date_source "SOURCE_DATE_EPOCH")
    string(REGEX REPLACE "^0+([0-9])" "\\1" epoch "${source_date_epoch}")
    # The last second of 9999, the latest that GCC takes for __DATE__.
    if(epoch GREATER 253402300799)
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is ${source_date_epoch}, later than the year 9999")
    endif()
  elseif(NOT source_date_epoch STREQUAL "")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${source_date_epoch}', which is not a date: it "
                        "must be seconds since 1970 UTC, digits only, or unset")
  endif()

  set(release_day "")
  if(epoch STREQUAL "")
    message(STATUS "Release date: none. ${undated}. The manual page is undated, and the release "
                   "targets stop")
  else()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP release_day "%Y-%m-%d" UTC)
    string(TIMESTAMP time "%H:%M:%S" UTC)
    # Set to "", the variable would stay defined for the rest of configuring.
    if(source_date_epoch STREQUAL "")
      unset(ENV{SOURCE_DATE_EPOCH})
    else()
      set(ENV{SOURCE_DATE_EPOCH} "${source_date_epoch}")
    endif()
    message(STATUS "Release date: ${release_day} ${time} UTC, from ${date_source}")
  endif()
  set(PARIDISPARI_RELEASE_EPOCH "${epoch}" PARENT_SCOPE)
  set(PARIDISPARI_RELEASE_DAY "${release_day}" PARENT_SCOPE)
  set(PARIDISPARI_CHANGELOG_UNDATED "${undated}" PARENT_SCOPE)
endfunction()
