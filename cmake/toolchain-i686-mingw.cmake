# Cross build of the 32-bit x86 Windows modules with mingw-w64 (i686).
#
# The shipped modules (TAVILON.DLL, PLOVCORE.DLL, tavilon-info.exe) are built with the
# win32-thread compilers, whose runtime calls the system's own threading functions: the
# posix-thread compilers link a static winpthreads, which imports functions that NT 4.0,
# 2000 and XP do not export. TAVILON_MINGW_THREADS=posix selects the posix-thread compilers,
# which the test programs and the benchmark need (std::thread, std::mutex, ...; see
# cmake/toolchain-i686-mingw-posix.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
if(NOT DEFINED TAVILON_MINGW_THREADS)
  set(TAVILON_MINGW_THREADS win32)
endif()
set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-${TAVILON_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${TAVILON_MINGW_THREADS})
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under Wine; scripts/test.sh prepares the prefix and the server.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
