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

# tarvo_layer(NAME DIR [EXCLUDE files...] DEPS libs...): a static library of
# every .cc in DIR (tests live under tests/, not here).
function(tarvo_layer name dir)
  cmake_parse_arguments(L "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cc")
  foreach(x ${L_EXCLUDE})
    list(REMOVE_ITEM sources "${dir}/${x}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # A layer without sources yet still carries its include path and deps.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${L_DEPS})
endfunction()
