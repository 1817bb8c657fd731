# Fails when a source under SRC includes a layer above its own, naming the
# file and line: cmake -DSRC=<folder> -P check_layers.cmake.
#
# Each layer lists the layers it may include besides itself; a folder not
# listed here is no layer and is neither checked nor guarded. checks reads
# text through the rules' Unicode helpers, so checks sits above rules.
set(may_include_records)
set(may_include_engine records)
set(may_include_rules records engine)
set(may_include_checks records engine rules)
set(may_include_app records engine rules checks)
set(may_include_shell records engine rules checks app)
set(may_include_cli records engine rules checks app)
set(layers records engine rules checks app shell cli)

cmake_policy(VERSION 3.25)
if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<source folder> -P check_layers.cmake")
endif()

set(faults 0)
foreach(layer ${layers})
  file(GLOB_RECURSE files "${SRC}/${layer}/*.h" "${SRC}/${layer}/*.cc" "${SRC}/${layer}/*.in")
  foreach(file ${files})
    file(STRINGS "${file}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL layer OR NOT target IN_LIST layers OR target IN_LIST may_include_${layer})
        continue()
      endif()
      file(RELATIVE_PATH rel "${SRC}" "${file}")
      message(NOTICE "${rel}:${number}: ${layer} includes ${target}, a layer it may not use")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layer order")
endif()
