# What runs a cross build's programs here, for its tests: CMAKE_CROSSCOMPILING_EMULATOR, decided
# by trying, or, where nothing can run them, PARIDISPARI_EMULATOR_MISSING, which names what is
# missing and how to get it. An emulator that a toolchain file or the command line names is kept.
#   32-bit x86 Linux  natively where the kernel runs its programs, else under qemu-i386;
#   Windows           under Wine: the 64-bit loader alone for 64-bit programs, and the 32-bit one,
#                     under qemu-i386 in a user namespace of its own where the kernel cannot run it.
# PARIDISPARI_EMULATED_BY names the program whose absence configuring then reports.
# A toolchain file that names its emulator also says where it is missing.
if(NOT DEFINED PARIDISPARI_EMULATOR_MISSING)
  set(PARIDISPARI_EMULATOR_MISSING "")
endif()
set(PARIDISPARI_EMULATED_BY "")
if(NOT PROJECT_IS_TOP_LEVEL OR NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR
   OR PARIDISPARI_EMULATOR_MISSING)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 PARIDISPARI_EMULATED_BY)
  endif()
  return()
endif()
set(tests_dir ${CMAKE_CURRENT_LIST_DIR}/../tests)
cmake_path(NORMAL_PATH tests_dir)

# Sets ran in the caller to whether COMMAND ran and printed what matches EXPECTED, and why_not to
# its standard error where it did not.
function(paridispari_try_running expected)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  string(STRIP "${errors}" errors)
  set(ran FALSE PARENT_SCOPE)
  set(why_not "${errors}" PARENT_SCOPE)
  if(status STREQUAL "0" AND output MATCHES "${expected}")
    set(ran TRUE PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  # A program of this toolchain's, linked as the tests are.
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/i386_probe)
  file(WRITE ${probe}.cpp "#include <cstdio>\nint main() { std::puts(\"ran\"); }\n")
  try_compile(linked SOURCES ${probe}.cpp COPY_FILE ${probe} OUTPUT_VARIABLE link_output)
  if(NOT linked)
    message(FATAL_ERROR "This toolchain links no 32-bit program:\n${link_output}")
  endif()
  paridispari_try_running("^ran\n$" ${probe})
  if(ran)
    message(STATUS "32-bit x86 programs: run natively")
  else()
    find_program(QEMU_I386_PROGRAM qemu-i386)
    set(PARIDISPARI_EMULATED_BY ${QEMU_I386_PROGRAM})
    if(QEMU_I386_PROGRAM)
      paridispari_try_running("^ran\n$" ${QEMU_I386_PROGRAM} ${probe})
    endif()
    if(ran)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386_PROGRAM})
      message(STATUS "32-bit x86 programs: this kernel runs none, so qemu-i386 runs them")
    else()
      set(PARIDISPARI_EMULATOR_MISSING "qemu-i386 (Debian: qemu-user), which is not installed")
    endif()
  endif()

elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  # Debian keeps the loaders in /usr/lib/wine, not on PATH. Beside the 64-bit one stands the
  # 32-bit one, which it starts for a 32-bit program, as a new prefix's setup has one: the tests
  # run a copy of it in a tree of the build's own, whose links lead everywhere but to that one.
  find_program(WINE64_PROGRAM wine64 HINTS /usr/lib/wine)
  set(PARIDISPARI_EMULATED_BY ${WINE64_PROGRAM})
  if(NOT WINE64_PROGRAM)
    set(PARIDISPARI_EMULATOR_MISSING "Wine (Debian: wine64), which is not installed")
    return()
  endif()
  file(REAL_PATH ${WINE64_PROGRAM} loader)
  set(alone ${CMAKE_BINARY_DIR}/wine64-alone)
  file(REMOVE_RECURSE ${alone})
  file(RELATIVE_PATH loader_folder / ${loader})
  cmake_path(GET loader_folder PARENT_PATH loader_folder)
  set(loader_folder ${alone}/${loader_folder})
  file(MAKE_DIRECTORY ${loader_folder})
  # The loader finds its libraries and data two folders up from its own: each of those folders is
  # mirrored, link by link, but for the one that leads down to the loader.
  cmake_path(GET loader PARENT_PATH folder)
  set(down "")
  foreach(level RANGE 2)
    cmake_path(GET folder FILENAME name)
    file(GLOB entries LIST_DIRECTORIES TRUE ${folder}/*)
    foreach(entry IN LISTS entries)
      cmake_path(GET entry FILENAME entry_name)
      if(NOT entry_name STREQUAL down AND NOT (level EQUAL 0 AND entry_name MATCHES "^wine(64)?$"))
        file(RELATIVE_PATH place / ${entry})
        file(CREATE_LINK ${entry} ${alone}/${place} SYMBOLIC)
      endif()
    endforeach()
    set(down ${name})
    cmake_path(GET folder PARENT_PATH folder)
  endforeach()
  file(COPY_FILE ${loader} ${loader_folder}/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${tests_dir}/wine.sh ${loader_folder}/wineserver
                                    ${loader_folder}/wine64 --)
  message(STATUS "64-bit Windows programs: under Wine's 64-bit loader alone")

elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  find_program(WINE_PROGRAM wine HINTS /usr/lib/wine)
  # Debian's wine on PATH, a script, starts the 64-bit loader where no 32-bit one is installed.
  set(elf_class "")
  if(WINE_PROGRAM)
    file(READ ${WINE_PROGRAM} elf_class OFFSET 0 LIMIT 5 HEX)
  endif()
  set(PARIDISPARI_EMULATED_BY ${WINE_PROGRAM})
  if(NOT elf_class STREQUAL "7f454c4601")
    set(PARIDISPARI_EMULATOR_MISSING "Wine (Debian: wine32:i386), which is not installed")
    return()
  endif()
  cmake_path(GET WINE_PROGRAM PARENT_PATH wine_folder)
  set(wine ${tests_dir}/wine.sh ${wine_folder}/wineserver)
  paridispari_try_running("^wine-" ${WINE_PROGRAM} --version)
  if(ran)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${wine} ${WINE_PROGRAM} --)
    message(STATUS "32-bit Windows programs: under Wine's 32-bit loader, run natively")
  else()
    paridispari_try_running("^wine-" ${tests_dir}/qemu_i386_namespace.sh ${WINE_PROGRAM} --version)
    if(ran)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${wine} ${tests_dir}/qemu_i386_namespace.sh
                                        ${WINE_PROGRAM} --)
      message(STATUS "32-bit Windows programs: under Wine's 32-bit loader, which this kernel "
                     "cannot run, so qemu-i386 runs it, in a user namespace of the tests' own")
    else()
      string(CONCAT PARIDISPARI_EMULATOR_MISSING "Wine's 32-bit loader, which this kernel "
                    "cannot run, under qemu-i386, which cannot be set up here: ${why_not}")
    endif()
  endif()
endif()
