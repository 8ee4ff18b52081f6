# Configures tests/tree/links afresh in DIR with PLANT, and expects success
# when EXPECT is empty, else a failure whose output holds EXPECT.
#   cmake -DDIR=... -DPLANT=... -DEXPECT=... -DGENERATOR=... -DCXX=... -DMODULE=... -P configure.cmake
file(REMOVE_RECURSE ${DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${DIR} -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DVOK_LAYERS_MODULE=${MODULE} -DPLANT=${PLANT}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE ${DIR})
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(EXPECT STREQUAL "")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PLANT}: the configuration failed:\n${output}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${PLANT}: the configuration passed:\n${output}")
elseif(NOT flat MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PLANT}: the configuration failed without \"${EXPECT}\":\n${output}")
endif()
