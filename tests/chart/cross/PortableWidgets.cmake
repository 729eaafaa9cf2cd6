# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# cmake -DFP_SOURCE_DIR=... -DFP_BUILD_DIR=... -DFP_CXX_FLAGS=... -DFP_NATIVE_PICTURES=...
#       -P PortableWidgets.cmake
#
# Builds the chart component with FP_CXX_FLAGS (such as -mlong-double-64,
# where long double is double and lines are mapped by the software extended
# format) together with the unit tests that draw lines, runs them, and
# compares the pictures line_pictures draws there with those of the native
# build's line_pictures (FP_NATIVE_PICTURES): they must be the same pixels.
# Only what those tests need is built, twice over on two cores.
foreach(var FP_SOURCE_DIR FP_BUILD_DIR FP_CXX_FLAGS FP_NATIVE_PICTURES)
    if(NOT ${var})
        message(FATAL_ERROR "PortableWidgets.cmake: ${var} is not set")
    endif()
endforeach()
set(tests tst_extendedfloat tst_fastlinelod tst_fastlineseries tst_chart)

if(NOT EXISTS ${FP_BUILD_DIR}/CMakeCache.txt)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -G Ninja -S ${FP_SOURCE_DIR} -B ${FP_BUILD_DIR}
            -DCMAKE_BUILD_TYPE=Release -DFP_BUILD_TESTS=ON -DFP_UNIT_TESTS_ONLY=ON
            -DFP_WARNINGS_AS_ERRORS=ON "-DCMAKE_CXX_FLAGS=${FP_CXX_FLAGS}"
        OUTPUT_QUIET
        RESULT_VARIABLE result)
    if(result)
        file(REMOVE ${FP_BUILD_DIR}/CMakeCache.txt)
        message(FATAL_ERROR "portable widgets: configuring failed")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FP_BUILD_DIR} -j 2 --target ${tests} line_pictures
    RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "portable widgets: building failed")
endif()

list(JOIN tests "|" pattern)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${FP_BUILD_DIR} --output-on-failure
        -R "^(${pattern})$"
    RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "portable widgets: the tests failed with ${FP_CXX_FLAGS}")
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${FP_NATIVE_PICTURES} OUTPUT_VARIABLE native RESULT_VARIABLE r1)
execute_process(COMMAND ${FP_BUILD_DIR}/tests/chart/line_pictures OUTPUT_VARIABLE portable
    RESULT_VARIABLE r2)
if(r1 OR r2 OR native STREQUAL "")
    message(FATAL_ERROR "portable widgets: line_pictures failed (${r1}, ${r2})")
endif()
if(NOT native STREQUAL portable)
    message(FATAL_ERROR "portable widgets: the pictures differ from the native build's\n"
        "native:\n${native}\nwith ${FP_CXX_FLAGS}:\n${portable}")
endif()
string(REGEX MATCHALL "\n" lines "${native}")
list(LENGTH lines count)
message("portable widgets: ${count} pictures the same as the native build's")
