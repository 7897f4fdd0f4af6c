# Writes the manual page OUTPUT from SOURCE/man/paridispari.1.in, dated by the release in UTC and
# naming VERSION in its footer; the file is rewritten only when that changes.
# Called as: cmake -DSOURCE=... -DVERSION=... -DOUTPUT=... [-DGIT=...] -P manual_page.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/release_date.cmake)

set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP RELEASE_DATE "%Y-%m-%d" UTC)
configure_file("${SOURCE}/man/paridispari.1.in" "${OUTPUT}" @ONLY)
