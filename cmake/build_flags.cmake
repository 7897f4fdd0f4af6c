# How each toolchain compiles and links the project: the language level, warnings, sanitizers,
# hardening and the static runtime. Defines two interface libraries:
#   paridispari_options  what every target of the project compiles and links with;
#   paridispari_runtime  the static C and C++ runtimes, for the shipped program.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# Nothing here can build or test with an MSVC-style command line, so it stops before it would
# fail in ways that say less.
if(MSVC OR CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  message(FATAL_ERROR
    "paridispari is built with GCC or Clang, and for Windows with MinGW-w64 (for example under "
    "MSYS2, or cross-built from Linux); MSVC-style compilers such as cl and clang-cl are not "
    "supported. The release zip holds a ready Windows program.")
endif()
# CMake names a front end only for compilers that have more than one; GCC has just its own.
set(gnu_command_line FALSE)
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(gnu_command_line TRUE)
endif()

# Adds each FLAG of the kind KIND, compile or link, to paridispari_options where this compiler or
# linker takes it, and says which link flag it leaves.
function(paridispari_options_if_accepted kind)
  foreach(flag IN LISTS ARGN)
    if(kind STREQUAL "link")
      string(MAKE_C_IDENTIFIER "PARIDISPARI_LINKS_${flag}" accepted)
      check_linker_flag(CXX "${flag}" ${accepted})
    else()
      string(MAKE_C_IDENTIFIER "PARIDISPARI_COMPILES_${flag}" accepted)
      check_cxx_compiler_flag("${flag}" ${accepted})
    endif()
    if(${accepted})
      cmake_language(CALL target_${kind}_options paridispari_options INTERFACE "${flag}")
    elseif(kind STREQUAL "link")
      message(STATUS "The linker does not take ${flag}: linking without it")
    endif()
  endforeach()
endfunction()

# AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first finding; the fuzzer adds
# its own runtime to these.
set(PARIDISPARI_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

add_library(paridispari_options INTERFACE)
target_compile_features(paridispari_options INTERFACE cxx_std_17)
if(gnu_command_line)
  target_compile_options(paridispari_options INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    $<$<BOOL:${PARIDISPARI_WARNINGS_AS_ERRORS}>:-Werror>)
  # A warning from the linker is as much a fault as one from the compiler.
  if(PARIDISPARI_WARNINGS_AS_ERRORS)
    check_linker_flag(CXX LINKER:--fatal-warnings PARIDISPARI_LINKS_STRICTLY)
    if(PARIDISPARI_LINKS_STRICTLY)
      target_link_options(paridispari_options INTERFACE LINKER:--fatal-warnings)
    else()
      message(STATUS "The linker takes no --fatal-warnings: what it reports cannot fail the build")
    endif()
  endif()
  # Debug information names the sources relative to the source tree: the Debian package's build-id
  # hashes it, and dpkg-buildflags maps no build path that holds a space.
  check_cxx_compiler_flag(-ffile-prefix-map=from=to PARIDISPARI_COMPILES_FILE_PREFIX_MAP)
  if(PARIDISPARI_COMPILES_FILE_PREFIX_MAP)
    target_compile_options(paridispari_options INTERFACE
      "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
  endif()
  if(PARIDISPARI_SANITIZE)
    target_compile_options(paridispari_options INTERFACE ${PARIDISPARI_SANITIZER_FLAGS})
    target_link_options(paridispari_options INTERFACE ${PARIDISPARI_SANITIZER_FLAGS})
  endif()
elseif(PARIDISPARI_SANITIZE)
  message(FATAL_ERROR "PARIDISPARI_SANITIZE needs GCC or Clang")
endif()

# The hardening that distributions build their programs with, where it costs nothing measurable,
# for every Linux build; each flag only where this compiler and linker take it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND gnu_command_line)
  set(hardening_flags -fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    list(APPEND hardening_flags -fcf-protection=full)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND hardening_flags -mbranch-protection=standard)
  endif()
  paridispari_options_if_accepted(compile ${hardening_flags})
  paridispari_options_if_accepted(link LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)

  # Fortify works only on optimised code and would get in the way of the sanitizers, which check
  # more. Level 3 where compiler and C library take it without a warning: glibc warns that it
  # treats 3 like 2 where the compiler lacks what level 3 needs.
  if(NOT PARIDISPARI_SANITIZE AND NOT PARIDISPARI_FUZZ)
    set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -Werror")
    check_cxx_source_compiles("#include <cstring>\nint main() { return 0; }" PARIDISPARI_FORTIFY_3)
    unset(CMAKE_REQUIRED_FLAGS)
    if(PARIDISPARI_FORTIFY_3)
      target_compile_options(paridispari_options INTERFACE
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
    endif()
  endif()
endif()

# On Windows: the same sources build the same bytes wherever and whenever they are built, as
# MinGW's linker would otherwise stamp the time of the link into each program's header. And the
# header names Windows Vista (6.0) as the oldest Windows to run on, for the OS and for the console
# subsystem: the C++ runtime's threads need functions that Vista brought, and an older Windows
# then refuses the program plainly instead of missing an entry point.
if(MINGW)
  paridispari_options_if_accepted(link LINKER:--no-insert-timestamp
    LINKER:--major-os-version,6 LINKER:--minor-os-version,0
    LINKER:--major-subsystem-version,6 LINKER:--minor-subsystem-version,0)
endif()

# Sets OUT to the files that the program's link takes from the C library in FILES, the folder
# FOLDER's subfolder for this compiler's multilib: libc.a, libm.a and what libm.a names where it is
# a linker script, and the start files. Stops, naming each, where one is missing: the linker
# would take it from the system's C library without a word.
function(paridispari_static_libc_inputs out folder files)
  set(names libc.a libm.a crt1.o crti.o crtn.o)
  set(outside "")
  if(EXISTS "${files}/libm.a")
    file(READ "${files}/libm.a" head LIMIT 16)
    if(head MATCHES "^/\\* GNU ld script")
      file(READ "${files}/libm.a" script)
      string(REGEX MATCHALL "(GROUP|INPUT) *\\([^)]*\\)" groups "${script}")
      string(REGEX REPLACE "(GROUP|INPUT) *\\(|\\)|;" " " named "${groups}")
      separate_arguments(named UNIX_COMMAND "${named}")
      foreach(name IN LISTS named)
        if(IS_ABSOLUTE "${name}")
          list(APPEND outside "${name}")
        else()
          list(APPEND names "${name}")
        endif()
      endforeach()
    endif()
  endif()
  set(inputs "")
  set(missing "")
  foreach(name IN LISTS names)
    list(APPEND inputs "${files}/${name}")
    if(NOT EXISTS "${files}/${name}")
      list(APPEND missing "${name}")
    endif()
  endforeach()
  if(missing OR outside)
    list(JOIN missing ", " missing)
    list(JOIN outside ", " outside)
    set(why "")
    if(missing)
      set(why " It lacks ${missing}.")
    endif()
    if(outside)
      string(APPEND why " Its libm.a names ${outside}, outside it: name each archive without a "
                        "folder, and put it beside libm.a.")
    endif()
    message(FATAL_ERROR "PARIDISPARI_STATIC_LIBC_DIR is ${folder}, and the program's link takes "
                        "the C library's files from ${files}, which it does not hold all of.${why}")
  endif()
  set(${out} "${inputs}" PARENT_SCOPE)
endfunction()

# A run is so short that the dynamic loader would be most of it; linked statically, the program
# starts close to the cost of a bare write, and a Windows .exe needs only Windows' own DLLs. The
# sanitizers need their own dynamic runtimes, so they always link dynamically.
add_library(paridispari_runtime INTERFACE)
set(PARIDISPARI_MULTILIB "")
# A toolchain file may name the folder that it links by default.
set(libc_dir "")
if(DEFINED PARIDISPARI_DEFAULT_STATIC_LIBC_DIR)
  set(libc_dir ${PARIDISPARI_DEFAULT_STATIC_LIBC_DIR})
endif()
set(PARIDISPARI_STATIC_LIBC_DIR "${libc_dir}" CACHE PATH
    "Link the static program with the C library (libc.a, libm.a) and start files in this folder")
if(PARIDISPARI_STATIC_RUNTIME AND gnu_command_line AND NOT PARIDISPARI_SANITIZE
   AND NOT PARIDISPARI_FUZZ)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("#include <iostream>\nint main() { std::cout << 1 << std::endl; }"
                            PARIDISPARI_CAN_LINK_STATICALLY)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(PARIDISPARI_CAN_LINK_STATICALLY)
    target_link_options(paridispari_runtime INTERFACE -static)
    # Another C library to link statically, with its start files: a toolchain's own choice, or a
    # modified glibc that the program is relinked with. GCC looks for a multilib's files in the
    # folder's subfolder of that multilib (32 for -m32; . for the compiler's own).
    separate_arguments(flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS}")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${flags} -print-multi-directory
                    OUTPUT_VARIABLE PARIDISPARI_MULTILIB OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(libc_dir "${PARIDISPARI_STATIC_LIBC_DIR}")
    if(libc_dir)
      if(NOT IS_ABSOLUTE "${libc_dir}")
        message(FATAL_ERROR "PARIDISPARI_STATIC_LIBC_DIR is ${libc_dir}: name the folder by its "
                            "absolute path")
      endif()
      cmake_path(APPEND libc_dir "${PARIDISPARI_MULTILIB}" OUTPUT_VARIABLE libc_files)
      cmake_path(NORMAL_PATH libc_files)
      string(REGEX REPLACE "(.)/$" "\\1" libc_files "${libc_files}")
      paridispari_static_libc_inputs(inputs "${libc_dir}" "${libc_files}")
      target_link_options(paridispari_runtime INTERFACE "-B${libc_dir}/" "-L${libc_files}")
      # Changed in the folder, a file relinks the program.
      set_property(TARGET paridispari_runtime APPEND PROPERTY INTERFACE_LINK_DEPENDS ${inputs})
    endif()
  else()
    message(STATUS "Static C and C++ runtimes are not available here: linking dynamically")
  endif()
endif()
