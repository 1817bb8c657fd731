# The layer check must catch an include that points up, and only that: runs
# tools/check_layers.cmake on small trees written here.
# cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P layers_test.cmake
cmake_policy(VERSION 3.25)

# One case: a tree holding one lawful file and the file `file` with `body`;
# the check must pass it, or refuse it naming the fault as `expect_text`.
function(run_case name file body expect_pass expect_text)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/records/result.h" "#pragma once\n#include <string>\n")
  file(WRITE "${tree}/${file}" "${body}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${tree} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_pass AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused a lawful tree:\n${err}")
  endif()
  if(NOT expect_pass AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check let an upward include through")
  endif()
  if(expect_text AND NOT err MATCHES "${expect_text}")
    message(FATAL_ERROR "${name}: the fault does not name its file and line:\n${err}")
  endif()
endfunction()

# Downward and same-layer includes, a non-layer folder, system headers.
run_case(lawful app/a.cc
  "#include \"app/a.h\"\n#include <vector>\n#include \"checks/check.h\"\n#include \"records/result.h\"\n#include \"generated/x.h\"\n"
  TRUE "")
# checks reads text through the rules' helpers.
run_case(checks_uses_rules checks/folder.cc "#include \"rules/unicode_text.h\"\n" TRUE "")
# The engine reaching up into the app, on the third line.
run_case(engine_up engine/load.cc
  "#include \"engine/load.h\"\n\n#include \"app/settings.h\"\n" FALSE "engine/load.cc:3: engine includes app")
# A header deep in a layer's folder, reaching a sibling's side it may not use.
run_case(rules_up rules/sub/notice.h "#pragma once\n  #  include \"checks/check.h\"\n" FALSE
  "rules/sub/notice.h:2: rules includes checks")
# The lowest layer using any other.
run_case(records_up records/msg.cc "#include \"engine/image.h\"\n" FALSE "records/msg.cc:1: records includes engine")
# The two front ends stay apart.
run_case(cli_shell cli/main.cc "#include \"shell/window.h\"\n" FALSE "cli/main.cc:1: cli includes shell")
