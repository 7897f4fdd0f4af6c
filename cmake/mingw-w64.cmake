# What the Windows toolchain files share: Windows console programs cross-built with MinGW-w64 for
# the target named by `mingw_target` (such as i686-w64-mingw32), and tested under Wine.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model gives std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the tests, as cmake/emulator.cmake finds it; building only the program needs none.
