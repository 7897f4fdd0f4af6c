# Builds a small host project alone and with paridispari taken in as add_subdirectory or
# FetchContent does, and fails unless the host's own compile and link commands with paridispari
# are, but for paridispari's include folder, those of the host alone asking for C++17 itself, and
# its cache's flag variables those of the host alone; if anything warns; or if the host's build
# type, tests or installed files change. So the one change that paridispari may make to the host's
# standard is CMake's raising it to C++17, with the host's own setting of extensions, where it is
# below. The host sets the standard STANDARD, if any.
# Called by CTest as: cmake -DCASE=add_subdirectory|FetchContent [-DSTANDARD=14] -DSOURCE_DIR=...
#                            -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P host_project_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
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
# The host's own compiler, with none of this build's flags, nor the job server of a make that
# runs this test, from the environment.
set(host_environment "${CMAKE_COMMAND}" -E env --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
    --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL)

# Runs COMMAND for what WHAT names, and stops, showing all it printed, where it fails or warns;
# sets host_output to what it printed.
function(run_host what)
  execute_process(COMMAND ${host_environment} ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(TOLOWER "${output}" lower)
  if(NOT status EQUAL 0 OR lower MATCHES "warning:|cmake warning")
    message(FATAL_ERROR "the host's ${what} failed or warned (${status}):\n${output}")
  endif()
  set(host_output "${output}" PARENT_SCOPE)
endfunction()

# Writes the host in HOST, taking paridispari in or not (TAKES_IN), or else asking for C++17
# itself (ASKS), configures it with the options after it and builds it in HOST/build, and sets
# <HOST>_commands to its own compile and link commands and <HOST>_flags to its cache's flag
# variables, its folder named <host>.
function(build_host host takes_in asks)
  set(dir "${WORK_DIR}/${host}")
  set(main "int main() {}\n")
  set(link "")
  if(takes_in)
    set(main "#include \"classe.hpp\"\nint main() { classe(\"ab\", 0, 0, 0).lunghezza(); }\n")
    set(link "target_link_libraries(host PRIVATE paridispari::classe)")
  elseif(asks)
    set(link "target_compile_features(host PRIVATE cxx_std_17)")
  endif()
  set(standard "")
  if(STANDARD)
    set(standard "set(CMAKE_CXX_STANDARD ${STANDARD})")
  endif()
  file(WRITE "${dir}/host_main.cpp" "${main}")
  file(WRITE "${dir}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(host LANGUAGES CXX)
${standard}
include(CTest)
${takes_in}
add_executable(host host_main.cpp)
${link}
add_test(NAME host_runs COMMAND host)
install(TARGETS host)\n")
  set(build "${dir}/build")
  # A multi-config generator leaves the build type unused, alone, and says so.
  run_host(configure "${CMAKE_COMMAND}" -S "${dir}" -B "${build}" -G "${GENERATOR}"
           "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_BUILD_TYPE=${build_type}"
           -DCMAKE_EXPORT_COMPILE_COMMANDS=ON --no-warn-unused-cli ${ARGN})
  run_host(build "${CMAKE_COMMAND}" --build "${build}" --verbose --config Release)
  file(READ "${build}/compile_commands.json" compiled)
  string(JSON count LENGTH "${compiled}")
  set(commands "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET "${compiled}" ${index} file)
    if(file MATCHES "/host_main\\.cpp$")
      string(JSON command GET "${compiled}" ${index} command)
      list(APPEND commands "${command}")
    endif()
  endforeach()
  string(REGEX MATCHALL "[^\n]*-o ([^ ]*/)?host( |\n|$)[^\n]*" linked "${host_output}")
  if(NOT commands OR NOT linked)
    message(FATAL_ERROR "the host's build shows no compile and link of its own:\n${host_output}")
  endif()
  # Ninja counts the build's steps before each command it shows.
  list(TRANSFORM linked REPLACE "^\\[[0-9]+/[0-9]+\\] " "")
  list(APPEND commands ${linked})
  string(REPLACE "${dir}" "<host>" commands "${commands}")
  file(STRINGS "${build}/CMakeCache.txt" flags REGEX "^CMAKE_[A-Z_]*FLAGS[A-Z_]*:")
  set(${host}_commands "${commands}" PARENT_SCOPE)
  set(${host}_flags "${flags}" PARENT_SCOPE)
endfunction()

build_host(alone "" FALSE)
build_host(asking "" TRUE)
build_host(with "${takes_in}" FALSE ${options})
# paridispari gives the host its include folder, quoted where its path holds a blank.
string(REPLACE " -I\"${SOURCE_DIR}/src\"" "" taken_commands "${with_commands}")
string(REPLACE " -I${SOURCE_DIR}/src" "" taken_commands "${taken_commands}")
foreach(host IN ITEMS asking taken)
  string(REGEX REPLACE " +" " " ${host}_commands "${${host}_commands}")
endforeach()
if(NOT asking_commands STREQUAL taken_commands OR NOT alone_flags STREQUAL with_flags)
  string(REPLACE ";" "\n" asking "${asking_commands}\n${alone_flags}")
  string(REPLACE ";" "\n" with "${taken_commands}\n${with_flags}")
  message(FATAL_ERROR "paridispari changed the host's own commands or flags otherwise than by its "
                      "include folder and the raise to C++17: alone, asking for C++17,\n"
                      "${asking}\nand with paridispari, its include folder left out,\n${with}")
endif()

set(build "${WORK_DIR}/with/build")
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
