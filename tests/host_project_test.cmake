# Builds a small host project that takes paridispari in, as add_subdirectory and FetchContent do,
# and fails if the host's own source or program is built with any of paridispari's flags, if
# anything warns, or if the host's build type, tests or installed files change.
# Called by CTest as: cmake -DCASE=add_subdirectory|FetchContent -DSOURCE_DIR=... -DWORK_DIR=...
#                            -DGENERATOR=... -DCXX=... -P host_project_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/host/host_main.cpp"
     "#include \"classe.hpp\"\nint main() { classe(\"ab\", 0, 0, 0).lunghezza(); }\n")
# How the host takes the sources in, its build type and paridispari's options, for each CASE.
if(CASE STREQUAL "add_subdirectory")
  set(takes_in "add_subdirectory(\"${SOURCE_DIR}\" paridispari)")
  set(build_type "")
  set(options "")
else()
  set(takes_in "include(FetchContent)
FetchContent_Declare(paridispari SOURCE_DIR \"${SOURCE_DIR}\")
FetchContent_MakeAvailable(paridispari)")
  set(build_type Release)
  set(options -DPARIDISPARI_WARNINGS_AS_ERRORS=ON -DPARIDISPARI_SANITIZE=ON)
endif()
# The project's own flags: warnings, hardening, the sanitizers and the file prefix map.
set(foreign_flag "-W(all|extra|pedantic|conversion|shadow|error)|-ffile-prefix-map|-fstack-|\
-fcf-protection|_FORTIFY_SOURCE|-fsanitize|-z,(relro|now|noexecstack)|--fatal-warnings")
# The host's own compiler, with none of this build's flags, nor the job server of a make that
# runs this test, from the environment.
set(host_environment "${CMAKE_COMMAND}" -E env --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
    --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL)
file(WRITE "${WORK_DIR}/host/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES CXX)
include(CTest)
${takes_in}
add_executable(host host_main.cpp)
target_link_libraries(host PRIVATE paridispari::classe)
add_test(NAME host_runs COMMAND host)
install(TARGETS host)\n")
set(build "${WORK_DIR}/build")
execute_process(COMMAND ${host_environment} "${CMAKE_COMMAND}" -S "${WORK_DIR}/host"
                        -B "${build}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
                        "-DCMAKE_BUILD_TYPE=${build_type}" ${options}
                OUTPUT_VARIABLE configured ERROR_VARIABLE configured COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${host_environment} "${CMAKE_COMMAND}" --build "${build}" --verbose
                        --config Release
                OUTPUT_VARIABLE output ERROR_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
string(TOLOWER "${configured}${output}" all_output)
if(all_output MATCHES "warning:|cmake warning")
  message(FATAL_ERROR "the host's configure or build warns:\n${configured}${output}")
endif()
set(link "-o ([^ ]*/)?host( |\n|$)")
if(NOT output MATCHES "-c [^\n]*host_main\\.cpp" OR NOT output MATCHES "${link}")
  message(FATAL_ERROR "the host's build shows no compile and link of its own: ${output}")
endif()
string(REGEX MATCHALL "[^\n]*(host_main\\.cpp|${link})[^\n]*" commands "${output}")
foreach(command IN LISTS commands)
  if(command MATCHES "(${foreign_flag})")
    message(FATAL_ERROR "the host's own command holds paridispari's ${CMAKE_MATCH_1}: "
                        "${command}")
  endif()
endforeach()
file(STRINGS "${build}/CMakeCache.txt" cached REGEX "^CMAKE_BUILD_TYPE:")
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N
                OUTPUT_VARIABLE tests COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" tests "${tests}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}" --prefix "${build}/installed"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE installed RELATIVE "${build}/installed" "${build}/installed/*")
# Cached as STRING by a single-config generator, as given by a multi-config one.
if(NOT cached MATCHES "^CMAKE_BUILD_TYPE:(STRING|UNINITIALIZED)=${build_type}$"
   OR NOT tests MATCHES "^Test +#1: host_runs$" OR NOT installed STREQUAL "bin/host")
  message(FATAL_ERROR "expected the host's build type '${build_type}', its one test host_runs "
                      "and its one file bin/host, found: ${cached}; ${tests}; ${installed}")
endif()
