set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${SETUP_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SETUP_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SETUP_TRIPLET}-windres)
# Archives of objects for link-time optimisation need the compiler's plugin to be indexed.
set(CMAKE_AR ${SETUP_TRIPLET}-gcc-ar-posix)
set(CMAKE_RANLIB ${SETUP_TRIPLET}-gcc-ranlib-posix)
set(CMAKE_FIND_ROOT_PATH /usr/${SETUP_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: the program must run without any MinGW or zlib DLL beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Named outright: libz.dll.a also ends in .a, and linking it would make zlib1.dll a
# dependency of the program.
set(ZLIB_LIBRARY /usr/${SETUP_TRIPLET}/lib/libz.a CACHE FILEPATH "static zlib" FORCE)
