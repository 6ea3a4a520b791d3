# The shipped program: 32-bit Windows, built with MinGW-w64's posix-thread compilers
# (the win32-thread ones lack std::mutex, which GoogleTest needs).
set(SETUP_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
