# Runs cmake/release_facts, the program that reads what a release file's program holds from the
# link itself, its Debian packages and their sources, for the file's notices and its bill of
# materials. It is Python 3, run by the interpreter that imports Debian's python3-debian and
# python3-license-expression: on some machines the python3 first on the PATH is another, which
# cannot import them.
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)

# Sets PARIDISPARI_PYTHON to the first Python 3 that imports what the program uses, as
# python_imports.py tells: the python3 on the PATH, else Debian's own. Stops, naming the Debian
# packages that Debian's lacks.
function(paridispari_find_release_facts_python)
  find_program(on_path python3 NO_CACHE)
  set(candidates ${on_path} /usr/bin/python3)
  list(REMOVE_DUPLICATES candidates)
  set(missing python3)
  foreach(python IN LISTS candidates)
    if(EXISTS "${python}")
      execute_process(COMMAND "${python}" -B -E -s
                              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/python_imports.py
                      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE missing
                      ERROR_STRIP_TRAILING_WHITESPACE)
      if(NOT failed)
        set(PARIDISPARI_PYTHON "${python}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  string(REPLACE "\n" ", " missing "${missing}")
  message(FATAL_ERROR "A release file's notices and bill of materials are read and written by "
                      "cmake/release_facts, a Python 3 program that imports Debian's own "
                      "modules, which no Python here imports (Debian: ${missing})")
endfunction()
paridispari_find_release_facts_python()

# Runs the program with the arguments ARGN; it writes nothing into the sources.
function(paridispari_release_facts)
  execute_process(COMMAND "${PARIDISPARI_PYTHON}" -B -E -s
                          ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/release_facts ${ARGN}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Writes FILE.cdx.json, with its .sha256, by the facts FACTS: the bill of materials of the release
# file FILE, with the arguments ARGN (see `release_facts bill-of-materials --help`), supplied by
# the maintainer that debian/control names, and written by this CMake.
function(write_bill_of_materials facts file)
  paridispari_release_facts(bill-of-materials "${facts}" "${file}" ${ARGN}
    --control ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../debian/control --maker "${CMAKE_COMMAND}")
  write_sha256("${file}.cdx.json")
endfunction()
