# The Windows test programs and the benchmark: the same sources, built with the
# posix-thread compilers, whose C++ runtime has std::thread, std::mutex and
# std::condition_variable (GoogleTest and Google Benchmark use them; GCC 12's win32 thread
# model has none of them). Nothing built here is shipped.
set(TAVILON_MINGW_THREADS posix)
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-mingw.cmake")
