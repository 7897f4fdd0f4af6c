# Runs the built program once in the way CASE names and checks its output, error stream and status;
# without a CASE, in every way, one after the other. Called by CTest, and by the installed
# package's test, as:
#   cmake -DPROGRAM=... [-DCASE=...] [-DEMULATOR=...] [-DWINDOWS=ON] -P run_program.cmake
# Included, it only names the cases, in paridispari_program_cases.
cmake_minimum_required(VERSION 3.25)
set(paridispari_program_cases report arguments_are_ignored stdin_is_left_unread full_device_fails
    closed_stdout_fails closed_pipe)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
if(NOT DEFINED CASE)
  foreach(case IN LISTS paridispari_program_cases)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${PROGRAM}" -DCASE=${case}
                            "-DEMULATOR=${EMULATOR}" "-DWINDOWS=${WINDOWS}"
                            -P "${CMAKE_CURRENT_LIST_FILE}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  return()
endif()

set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/run_program_${CASE}")
file(REMOVE_RECURSE "${work_dir}")
file(MAKE_DIRECTORY "${work_dir}")
set(out_file "${work_dir}/stdout")
set(err_file "${work_dir}/stderr")
# An empty input of the test's own, which every host has, where /dev/null may not be.
set(no_input "${work_dir}/empty")
file(WRITE "${no_input}" "")

# A Windows text-mode stream ends each line with CR LF.
set(eol "\n")
if(WINDOWS)
  set(eol "\r\n")
endif()
string(CONCAT expected_report
  "La tua stringa e lunga 27 caratteri${eol}"
  "La stringa pari e' Ca ooTvr o1 ni e ha 14 caratteri${eol}"
  "La stringa dispari e' iosn oaoh 8an e ha 13 caratteri${eol}")

# Fails the test unless FILE holds exactly EXPECTED, showing both as bytes when they differ.
function(expect_file_bytes file expected what)
  file(READ "${file}" actual_hex HEX)
  file(WRITE "${work_dir}/expected" "${expected}")
  file(READ "${work_dir}/expected" expected_hex HEX)
  if(NOT actual_hex STREQUAL expected_hex)
    file(READ "${file}" actual)
    message(FATAL_ERROR "${what} differs.\nexpected: ${expected_hex}\nactual:   ${actual_hex}\n"
                        "actual text:\n${actual}")
  endif()
endfunction()

# Fails the test unless the run wrote the report, nothing else, and ended with status 0.
function(expect_normal_run status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "exit status is '${status}', expected 0")
  endif()
  expect_file_bytes("${out_file}" "${expected_report}" "standard output")
  expect_file_bytes("${err_file}" "" "standard error")
endfunction()

# Fails the test unless the run failed and said why on standard error, in the program's name:
# the message, ": " and REASON, the host's text for the error that the case stages. glibc, musl and
# the Windows C runtime under Wine all word these two errors alike.
function(expect_write_error status reason)
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "exit status is '${status}', expected 1: the report could not be written")
  endif()
  expect_file_bytes("${err_file}"
    "paridispari: errore di scrittura sull'output standard: ${reason}${eol}" "standard error")
  message(STATUS "status ${status}, standard error: paridispari: ...: ${reason}")
endfunction()

# Ends the test as skipped, saying why on its last line, which CTest reads. Only a host that
# cannot stage a case skips it: one without /dev/full (Windows) skips full_device_fails, and one
# without a POSIX shell on PATH (Windows, unless MSYS2's or another is found) skips the two cases
# that need it. Through an emulator on a POSIX host, as the Windows and ARM programs are tested
# here, every case runs.
macro(skip reason)
  message("SKIPPED: ${reason}")
  return()
endmacro()

find_program(posix_shell sh)

set(run ${EMULATOR} "${PROGRAM}")

if(CASE STREQUAL "report")
  execute_process(COMMAND ${run} INPUT_FILE "${no_input}" OUTPUT_FILE "${out_file}"
                  ERROR_FILE "${err_file}" RESULT_VARIABLE status)
  expect_normal_run("${status}")

elseif(CASE STREQUAL "arguments_are_ignored")
  execute_process(COMMAND ${run} --help -v 42 "uno due" "" -- /dev/null INPUT_FILE "${no_input}"
                  OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}" RESULT_VARIABLE status)
  expect_normal_run("${status}")

elseif(CASE STREQUAL "stdin_is_left_unread")
  if(NOT posix_shell)
    skip("sharing one input with a later reader needs a POSIX shell")
  endif()
  # The program and a reader after it share one open input; whatever the program consumed would
  # be missing from what the reader gets.
  set(input "riga uno\nriga due\n")
  file(WRITE "${work_dir}/stdin" "${input}")
  execute_process(COMMAND "${posix_shell}" -c "\"$@\" >\"$0\" && cat >\"$0.rest\"" "${out_file}"
                          ${run}
                  INPUT_FILE "${work_dir}/stdin" ERROR_FILE "${err_file}" RESULT_VARIABLE status)
  expect_normal_run("${status}")
  expect_file_bytes("${out_file}.rest" "${input}" "input left for the next reader")

elseif(CASE STREQUAL "full_device_fails")
  if(NOT EXISTS /dev/full)
    skip("this host has no /dev/full")
  endif()
  execute_process(COMMAND ${run} INPUT_FILE "${no_input}" OUTPUT_FILE /dev/full
                  ERROR_FILE "${err_file}" RESULT_VARIABLE status)
  expect_write_error("${status}" "No space left on device")

elseif(CASE STREQUAL "closed_stdout_fails")
  if(NOT posix_shell)
    skip("closing standard output before the program starts needs a POSIX shell")
  endif()
  # A library preloaded into every process, as libfaketime is under Debian's reprotest, may open
  # a file before main and so take descriptor 1; the program starts without one, so that the
  # descriptor it writes to is the closed one.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_PRELOAD
                          "${posix_shell}" -c "exec \"$@\" >&-" sh ${run}
                  INPUT_FILE "${no_input}" ERROR_FILE "${err_file}" RESULT_VARIABLE status)
  expect_write_error("${status}" "Bad file descriptor")

elseif(CASE STREQUAL "closed_pipe")
  if(NOT posix_shell)
    skip("a pipe whose reader has gone needs a POSIX shell")
  endif()
  # The reader opens the pipe and goes before the program starts, so the first write always meets
  # a pipe that nobody reads. CMake starts the shell with every signal at its default, and the
  # shell reports a death by signal N as status 128 + N.
  set(fifo "${work_dir}/fifo")
  execute_process(COMMAND "${posix_shell}" -c
                          "mkfifo \"$0\" && { (exec <\"$0\") & exec 3>\"$0\"; } && wait &&
                           \"$@\" >&3" "${fifo}" ${run}
                  INPUT_FILE "${no_input}" ERROR_FILE "${err_file}" RESULT_VARIABLE status)
  if(WINDOWS)
    # Windows has no SIGPIPE: the write fails, and the program says so. Its C runtime takes the
    # error that Windows reports for such a pipe for an invalid argument.
    expect_write_error("${status}" "Invalid argument")
  elseif(NOT status STREQUAL "141")
    message(FATAL_ERROR "exit status is '${status}', expected 141: the end by SIGPIPE")
  else()
    expect_file_bytes("${err_file}" "" "standard error")
  endif()

else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()
