# The same sources for 64-bit Windows: the build that runs under wine64 in the tests on
# every machine, also on one that cannot execute 32-bit code.
set(SETUP_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
