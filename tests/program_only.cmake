# SPDX-License-Identifier: MIT
# The program alone (TARVOLO_TESTS=OFF TARVOLO_BENCH=OFF, as scripts/run.sh builds it)
# configures where neither QTest nor GoogleTest is installed: CMake is told not to find them.
# Usage: cmake -DSOURCE_DIR=<repository> -DBINARY_DIR=<scratch> -DGENERATOR=<generator>
#        -P program_only.cmake
file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${BINARY_DIR}" -G "${GENERATOR}"
                        -DTARVOLO_TESTS=OFF -DTARVOLO_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE "${BINARY_DIR}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The program alone needs QTest or GoogleTest to configure:\n${output}")
endif()
message(STATUS "The program alone configures without QTest and GoogleTest")
