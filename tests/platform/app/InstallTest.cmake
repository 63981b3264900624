# The game installed with `cmake --install` into a fresh prefix, then run from another folder
# with nothing but what the install put there: it finds its content from its own place, also
# after the whole install was moved, and BRIDGEHEAD_CONTENT_DIR still wins.
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
set(prefix "${WORK_DIR}/prefix")

macro(fail text)
  message(FATAL_ERROR "${text}")
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}): ${err}")
endif()
foreach(expected bin/bridgehead share/bridgehead/templates share/bridgehead/levels/default share/bridgehead/sounds)
  if(NOT EXISTS "${prefix}/${expected}")
    fail("the install has no ${expected}")
  endif()
endforeach()

# Runs the installed program from another folder, without the content variable unless given;
# sets rc, out and err.
function(run_installed program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=BRIDGEHEAD_CONTENT_DIR
                          "${program}" ${ARGN}
    WORKING_DIRECTORY "${WORK_DIR}/elsewhere"
    RESULT_VARIABLE code OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(rc "${code}" PARENT_SCOPE)
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

# Where it is installed, and where it is moved to as a whole: the content comes from beside it.
foreach(place prefix moved)
  if(place STREQUAL "moved")
    file(RENAME "${prefix}" "${WORK_DIR}/moved")
  endif()
  set(root "${WORK_DIR}/${place}")
  run_installed("${root}/bin/bridgehead" --verbose --headless --seconds 1 --save "${WORK_DIR}/${place}.db")
  if(NOT rc EQUAL 0)
    fail("${place}: the installed game exited ${rc}: ${err}")
  endif()
  string(FIND "${err}" "content from ${root}/share/bridgehead\n" at)
  if(at EQUAL -1)
    fail("${place}: the game did not take its content from ${root}/share/bridgehead:\n${err}")
  endif()
  run_installed("${root}/bin/bridgehead" level check "${root}/share/bridgehead/levels/default")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^level ")
    fail("${place}: level check of the installed level failed (${rc}): ${err}")
  endif()
endforeach()

# The variable names another content folder, and is taken as given.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "BRIDGEHEAD_CONTENT_DIR=${WORK_DIR}/nowhere"
                        "${WORK_DIR}/moved/bin/bridgehead" --headless --seconds 1 --save "${WORK_DIR}/env.db"
  WORKING_DIRECTORY "${WORK_DIR}/elsewhere" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "nowhere")
  fail("BRIDGEHEAD_CONTENT_DIR was not followed (${rc}): ${err}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
