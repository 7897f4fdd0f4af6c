# Sets `epoch` to the release's date, in seconds since 1970 UTC: SOURCE_DATE_EPOCH where the user
# sets it, else the committer time of the commit checked out in SOURCE (with git at GIT), else the
# one that git wrote into the source release when it packed it.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
elseif(DEFINED GIT AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  file(READ "${SOURCE}/cmake/commit_time" epoch)
  string(STRIP "${epoch}" epoch)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No date for the release: set SOURCE_DATE_EPOCH, or build from a git "
                      "checkout or from the source release")
endif()
