# tarvo_embed(TARGET SYMBOL FILE): compiles FILE's bytes into TARGET as
# `extern const unsigned char SYMBOL[]` and `extern const size_t SYMBOL_size`.
function(tarvo_embed target symbol file)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cc")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS "${file}" ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# tarvo_layer(NAME DIR [PUBLIC libs...] [PRIVATE libs...]): a static library
# of every .cc in DIR (tests live under tests/, not here). PUBLIC: what its
# headers include; PRIVATE: what only its sources use.
function(tarvo_layer name dir)
  cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cc")
  if(NOT sources)
    # A layer whose sources went missing must stop the build, not link as
    # an empty library whose tests then find nothing to test.
    message(FATAL_ERROR "tarvo_layer(${name}): no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()
