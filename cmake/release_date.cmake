# The release's date, which dates the manual page and every entry of the release archives. It is
# the time of the top entry of debian/changelog, which every copy of the sources holds and which
# dpkg-buildpackage dates the Debian package by, or SOURCE_DATE_EPOCH where it is set when
# configuring. paridispari_release_date() sets PARIDISPARI_RELEASE_EPOCH to it in seconds since
# 1970 UTC and PARIDISPARI_RELEASE_DAY to its day in UTC (YYYY-MM-DD), both empty where no date is
# known, and says in a status line where the date came from.
function(paridispari_release_date)
  set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  set(epoch "")
  set(source_date_epoch "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
  endif()

  if(NOT source_date_epoch STREQUAL "")
    set(date_source "SOURCE_DATE_EPOCH")
    if(source_date_epoch MATCHES "^[0-9]+$")
      set(epoch "${source_date_epoch}")
    endif()
  else()
    set(date_source "debian/changelog")
    # The trailer of the top entry, as dpkg reads it: " -- Name <mail>  Sun, 20 Dec 2026 09:00:00
    # +0000". The weekday is left unread, as dpkg leaves it.
    set(trailer "")
    if(EXISTS ${changelog})
      file(STRINGS ${changelog} trailer LIMIT_COUNT 1 REGEX "^ -- ")
    endif()
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    if(trailer MATCHES "  [A-Za-z]+, ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) \
([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
      set(day_of_month ${CMAKE_MATCH_1})
      list(FIND months ${CMAKE_MATCH_2} month)
      set(year ${CMAKE_MATCH_3})
      math(EXPR time_of_day
           "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
      math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
    else()
      set(month -1)
    endif()
    if(month GREATER_EQUAL 0)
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

  set(release_day "")
  if(epoch STREQUAL "")
    message(STATUS "Release date: none, as ${date_source} gives no date that this reads: the "
                   "manual page is undated, and release_archive asks for SOURCE_DATE_EPOCH")
  else()
    # string(TIMESTAMP) formats SOURCE_DATE_EPOCH where it is set, and the clock otherwise.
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
endfunction()
paridispari_release_date()
