# What a release build of the shipped program may change (scripts/build --product,
# --release, --sign): the product's real files in place of the stand-ins, zopfli for a
# smaller payload in the same zlib streams, and Authenticode signatures.
set(SETUP_PRODUCT_DIR "" CACHE PATH "Folder of the product's real files; empty: the stand-ins")
set(SETUP_PAYLOAD_COMPRESSOR zlib CACHE STRING "zlib (everyday builds) or zopfli (releases)")
set_property(CACHE SETUP_PAYLOAD_COMPRESSOR PROPERTY STRINGS zlib zopfli)
if(NOT SETUP_PAYLOAD_COMPRESSOR MATCHES "^(zlib|zopfli)$")
  message(FATAL_ERROR "SETUP_PAYLOAD_COMPRESSOR is zlib or zopfli, not ${SETUP_PAYLOAD_COMPRESSOR}")
endif()
set(SETUP_SIGN_CERT "" CACHE FILEPATH "Certificate (PEM) that signs the uninstaller and Setup.exe")
set(SETUP_SIGN_KEY "" CACHE FILEPATH "The certificate's private key (PEM)")
# Fixed, so that a signed build is reproducible: scripts/build passes the commit's time.
set(SETUP_SIGN_TIME 0 CACHE STRING "Signing time in Unix seconds")
if(SETUP_SIGN_CERT AND NOT SETUP_SIGN_KEY)
  message(FATAL_ERROR "SETUP_SIGN_CERT needs SETUP_SIGN_KEY")
endif()

set(SETUP_SIGN_EXE ${PROJECT_SOURCE_DIR}/scripts/lib/sign-exe)

# setup_sign_program(<target>): signs the program in place after every link.
function(setup_sign_program target)
  if(NOT SETUP_SIGN_CERT)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SETUP_SIGN_EXE} ${SETUP_SIGN_CERT} ${SETUP_SIGN_KEY} ${SETUP_SIGN_TIME}
      $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>
    COMMENT "Signing ${target}"
    VERBATIM)
endfunction()

# setup_signed_file(<var> <depends var> <file> <out dir> [<what makes file>...]): <var>
# names the file to pack in place of <file>: <file> itself, or, in a signed build, its copy
# in <out dir> signed at the same length, which <depends var> then names as a dependency.
function(setup_signed_file var depends_var file out_dir)
  set(${var} ${file} PARENT_SCOPE)
  set(${depends_var} "" PARENT_SCOPE)
  if(NOT SETUP_SIGN_CERT)
    return()
  endif()
  get_filename_component(name ${file} NAME)
  add_custom_command(
    OUTPUT ${out_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${SETUP_SIGN_EXE} --keep-size ${SETUP_SIGN_CERT} ${SETUP_SIGN_KEY} ${SETUP_SIGN_TIME}
      ${file} ${out_dir}/${name}
    DEPENDS ${file} ${SETUP_SIGN_CERT} ${SETUP_SIGN_KEY} ${ARGN}
    COMMENT "Signing ${name}"
    VERBATIM)
  set(${var} ${out_dir}/${name} PARENT_SCOPE)
  set(${depends_var} ${out_dir}/${name} PARENT_SCOPE)
endfunction()
