# ZLIB::ZLIB for the code that inflates. The Windows programs only inflate zlib streams:
# given zlib's own source (scripts/build fetches Debian's source package), they link its
# inflate alone, built for size and without gzip, which leaves out crc32 and its tables;
# otherwise the whole MinGW libz.a. The native tree, whose tools also compress, always
# takes the system's zlib.
set(SETUP_ZLIB_SOURCE "" CACHE PATH "zlib's source folder, for an inflate-only library")
if(CMAKE_CROSSCOMPILING AND SETUP_ZLIB_SOURCE)
  set(sources inflate.c inffast.c inftrees.c adler32.c zutil.c uncompr.c)
  list(TRANSFORM sources PREPEND ${SETUP_ZLIB_SOURCE}/)
  add_library(zlib_inflate STATIC ${sources})
  target_include_directories(zlib_inflate SYSTEM PUBLIC ${SETUP_ZLIB_SOURCE})
  # BUILDFIXED: the fixed Huffman tables are built at the first inflate rather than stored,
  # 2 KB less; zlib's choice for a program that inflates on one thread only, as ours do.
  target_compile_definitions(zlib_inflate PRIVATE NO_GZIP BUILDFIXED)
  # Unwind tables would refer to every function and so keep all of them from the linker's
  # garbage collection; the program needs none.
  target_compile_options(zlib_inflate PRIVATE -w -fno-asynchronous-unwind-tables)
  setup_link_time_optimised(zlib_inflate)
  add_library(ZLIB::ZLIB ALIAS zlib_inflate)
else()
  find_package(ZLIB REQUIRED)
endif()
