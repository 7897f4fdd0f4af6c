# Runs cmake/release_facts, the program that reads what a release file's program holds from the
# link itself, its Debian packages and their sources, for the file's notices and its bill of
# materials. It is Python 3, run by the interpreter that imports Debian's python3-debian and
# python3-license-expression: on some machines the python3 first on the PATH is another, which
# cannot import them.
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)

# The Debian packages of the modules that the program imports, by what it imports of each.
set(paridispari_release_facts_modules "debian.copyright import Copyright" python3-debian
    "license_expression import get_spdx_licensing" python3-license-expression)

# Sets PARIDISPARI_PYTHON to the first Python 3 that imports the program's modules: the python3
# on the PATH, else Debian's own. Stops, naming the Debian packages that neither finds.
function(paridispari_find_release_facts_python)
  if(PARIDISPARI_PYTHON)
    return()
  endif()
  find_program(on_path python3 NO_CACHE)
  set(candidates ${on_path} /usr/bin/python3)
  list(REMOVE_DUPLICATES candidates)
  set(missing "")
  foreach(python IN LISTS candidates)
    if(NOT EXISTS "${python}")
      continue()
    endif()
    set(lacks "")
    set(modules ${paridispari_release_facts_modules})
    while(modules)
      list(POP_FRONT modules module package)
      execute_process(COMMAND "${python}" -E -s -c "from ${module}"
                      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
      if(failed)
        list(APPEND lacks ${package})
      endif()
    endwhile()
    if(NOT lacks)
      set(PARIDISPARI_PYTHON "${python}" PARENT_SCOPE)
      return()
    endif()
    # What Debian's interpreter lacks is what to install.
    set(missing ${lacks})
  endforeach()
  if(NOT missing)
    set(missing python3)
  endif()
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "A release file's notices and bill of materials are read and written by "
                      "cmake/release_facts, a Python 3 program that imports Debian's own "
                      "modules, which no Python here imports (Debian: ${missing})")
endfunction()

# Runs the program with the arguments ARGN; it writes nothing into the sources.
function(paridispari_release_facts)
  paridispari_find_release_facts_python()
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
