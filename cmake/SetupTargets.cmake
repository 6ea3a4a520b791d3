# Flags and target helpers shared by every folder.

if(CMAKE_CROSSCOMPILING)
  # Small and self-contained: no MinGW runtime DLL travels with any program we build.
  # -Oz picks the shorter encoding even where it costs an instruction more; inlining a
  # function that has one caller, which GCC does whatever its size, made the programs
  # larger (measured: 450 bytes of Setup, 80 of the uninstaller).
  add_compile_options(-Oz -fno-inline-functions-called-once -ffunction-sections -fdata-sections)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 32-bit Windows promises a stack aligned to 4 bytes, not 16; the code keeps no more
    # (no SSE here), which spares the adjustments around every call.
    add_compile_options(-mpreferred-stack-boundary=2)
  endif()
  add_link_options(-static -Wl,--gc-sections)
  # Only the programs' own links optimise across files (setup_link_time_optimised).
  add_link_options(-fno-use-linker-plugin)
  # Reproducible: two builds of one commit give the same bytes, wherever and whenever they
  # are made. The linker would date every program; source paths stay out of the objects.
  add_link_options(-Wl,--no-insert-timestamp)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
else()
  # The native tree exists for the pure logic: test it under the sanitizers.
  option(SETUP_SANITIZE "Build native code with AddressSanitizer and UBSan" ON)
  if(SETUP_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  set(SETUP_FUZZ OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(SETUP_FUZZ ON)
  endif()
endif()

# setup_library(<name> SOURCES <files...> [LIBS <libs...>])
# A static library of the program's own code; headers are included from the source root
# ("xml/rxml.h", "setup/wizard/wizard.h").
function(setup_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  setup_program_code(${name})
endfunction()

# The program raises no exceptions and asks no type of its objects at run time: in the
# Windows trees its code carries neither unwind tables nor type information. The programs
# are optimised as a whole as they are linked (setup_link_time_optimised).
function(setup_program_code target)
  if(CMAKE_CROSSCOMPILING)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
    setup_link_time_optimised(${target})
  endif()
endfunction()

# setup_link_time_optimised(<target>): its code takes part in the link-time optimisation of
# the programs that link it; a program's own link then optimises it whole. The objects also
# hold ordinary code, which every other link (the tests) takes as it is: without the
# linker's plugin, since ld 2.40 with it mistakes an inline function that such a link also
# finds in an ordinary object for a second definition. -fno-builtin: see program_entry in
# common/CMakeLists.txt.
function(setup_link_time_optimised target)
  target_compile_options(${target} PRIVATE -flto -ffat-lto-objects -fno-builtin)
  target_link_options(${target} PRIVATE -flto -flto-partition=one -fuse-linker-plugin)
endfunction()

# setup_gtest(<name> SOURCES <files...> [LIBS <libs...>])
# A GoogleTest program registered with ctest, one ctest entry per test case. In the
# Windows trees the tests are listed and run through Wine when ctest runs, not at build
# time, so building needs no Wine prefix.
function(setup_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  setup_discover_tests(${name})
endfunction()

# setup_discover_tests(<program> [<gtest_discover_tests arguments...>] [PROPERTIES <more...>])
# The ctest entries of a test program made by setup_gtest, listed when ctest runs.
function(setup_discover_tests name)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       ${ARG_UNPARSED_ARGUMENTS} PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()

# setup_limited_tests(<program> [FILTER <gtest filter>])
# The tests of a flows' program a second time, named <test>.limited, where every program
# start the tests make is made with the linked limited token (SETUP_TESTS_RUN_AS=limited,
# read by DefaultRunAs in tests/support/program_run.h): Setup and the uninstaller start
# themselves again with administrator rights and the tests drive that elevated process.
# FILTER keeps the tests that it matches (gtest's --gtest_filter syntax).
function(setup_limited_tests name)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  set(filter)
  if(ARG_FILTER)
    set(filter TEST_FILTER ${ARG_FILTER})
  endif()
  setup_discover_tests(${name} TEST_SUFFIX .limited ${filter}
                       PROPERTIES ENVIRONMENT SETUP_TESTS_RUN_AS=limited)
endfunction()

# The command that runs a native build tool: built here in the native tree, imported from
# the native tree's HostTools.cmake in the Windows trees.
function(setup_host_tool var name)
  if(CMAKE_CROSSCOMPILING)
    set(${var} host::${name} PARENT_SCOPE)
  else()
    set(${var} ${name} PARENT_SCOPE)
  endif()
endfunction()

# setup_test_resources(<name> <script.rc> DATA <folder> FILES <files...>)
# An object library of extra resources for a test program (payload streams the product's
# catalogue does not have); the script names its files relative to the data folder.
function(setup_test_resources name script)
  cmake_parse_arguments(ARG "" "DATA" "FILES" ${ARGN})
  add_library(${name} OBJECT ${script})
  target_include_directories(${name} PRIVATE ${ARG_DATA})
  list(TRANSFORM ARG_FILES PREPEND ${ARG_DATA}/)
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${ARG_FILES}")
endfunction()

# The product's version as common/product.h writes it ("3.0.57"), and in the four numbers of
# a version resource ("3,0,57,0").
file(STRINGS ${PROJECT_SOURCE_DIR}/common/product.h version_line REGEX "ProductVersionText =")
if(NOT version_line MATCHES "\"([0-9]+)\\.([0-9]+)\\.([0-9]+)\"")
  message(FATAL_ERROR "No ProductVersionText in common/product.h")
endif()
set(PRODUCT_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
set(PRODUCT_VERSION_NUMBERS ${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0)

# setup_program_identity(<target> FILE_NAME <name.exe> DESCRIPTION <text>)
# Gives a program we ship its version resource, which Explorer and Apps & features show, and
# its manifest (resources/program.manifest.in), which Windows reads before the program runs:
#   - to run as the user who started them (asInvoker): each starts itself again with
#     administrator rights where it needs them, so that what Setup starts after the install
#     (the readme, the game) runs as that user. Any requested level also keeps Windows from
#     sending the writes of a program without rights to the user's virtual store;
#   - version 6 of the common controls (visual styles), which also makes Windows take them
#     from its assembly store rather than from any folder;
#   - drawing at the system's DPI rather than stretched as a bitmap;
#   - the Windows versions the program knows (Vista, 7, 8, 8.1, 10 and 11), so that none
#     applies compatibility shims to it.
function(setup_program_identity target)
  cmake_parse_arguments(ARG "" "FILE_NAME;DESCRIPTION" "" ${ARGN})
  set(PROGRAM_FILE_NAME ${ARG_FILE_NAME})
  set(PROGRAM_DESCRIPTION ${ARG_DESCRIPTION})
  get_filename_component(PROGRAM_NAME ${ARG_FILE_NAME} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_identity)
  set(PROGRAM_MANIFEST ${dir}/program.manifest)
  # Stored without the blanks between its elements, which only the source's reader needs.
  set(manifest_in ${PROJECT_SOURCE_DIR}/resources/program.manifest.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest_in})
  file(READ ${manifest_in} manifest)
  string(REGEX REPLACE ">[ \t\r\n]+<" "><" manifest "${manifest}")
  string(STRIP "${manifest}" manifest)
  file(CONFIGURE OUTPUT ${PROGRAM_MANIFEST} CONTENT "${manifest}" @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/program_identity.rc.in ${dir}/identity.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/identity.rc)
  set_source_files_properties(${dir}/identity.rc PROPERTIES OBJECT_DEPENDS ${PROGRAM_MANIFEST})
endfunction()
