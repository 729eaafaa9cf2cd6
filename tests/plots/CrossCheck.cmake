# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# cmake -DFP_SOURCE_DIR=... -DFP_CROSS_DIR=... -DFP_TOOLCHAIN=... -DFP_REFERENCE=...
#       [-DFP_HOST_BOOST_INCLUDE=...] -P CrossCheck.cmake
#
# Cross-builds plots/ and sample_check (tests/plots/cross) with the toolchain
# file, runs the check under the toolchain's emulator against the reference
# bit patterns of the build host, and fails on any difference. Without the
# cross compiler, the emulator or Boost's headers it says so and the test
# counts as skipped.
foreach(var FP_SOURCE_DIR FP_CROSS_DIR FP_TOOLCHAIN FP_REFERENCE)
    if(NOT ${var})
        message(FATAL_ERROR "CrossCheck.cmake: ${var} is not set")
    endif()
endforeach()

# The compiler and emulator the toolchain file names.
include(${FP_TOOLCHAIN})
find_program(cross_compiler ${CMAKE_CXX_COMPILER})
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator_name)
find_program(emulator ${emulator_name})
if(NOT cross_compiler OR NOT emulator)
    message("cross check skipped: ${CMAKE_CXX_COMPILER} or ${emulator_name} is not installed")
    return()
endif()
if(NOT FP_HOST_BOOST_INCLUDE)
    message("cross check skipped: the build host has no Boost headers (libboost-dev)")
    return()
endif()

if(NOT EXISTS ${FP_CROSS_DIR}/CMakeCache.txt)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -G Ninja -S ${FP_SOURCE_DIR}/tests/plots/cross -B ${FP_CROSS_DIR}
            -DCMAKE_TOOLCHAIN_FILE=${FP_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
            -DFP_SOURCE_DIR=${FP_SOURCE_DIR} -DFP_HOST_BOOST_INCLUDE=${FP_HOST_BOOST_INCLUDE}
        RESULT_VARIABLE result)
    if(result)
        file(REMOVE ${FP_CROSS_DIR}/CMakeCache.txt)
        message(FATAL_ERROR "cross configure failed")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FP_CROSS_DIR} -j 2 RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "cross build failed")
endif()

list(SUBLIST CMAKE_CROSSCOMPILING_EMULATOR 1 -1 emulator_args)
execute_process(COMMAND ${emulator} ${emulator_args} ${FP_CROSS_DIR}/sample_check ${FP_REFERENCE}
    RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "the cross-built sample sets differ from the reference (${result})")
endif()
