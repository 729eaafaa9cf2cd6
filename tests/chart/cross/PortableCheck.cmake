# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# cmake -DFP_SOURCE_DIR=... -DFP_CHECK_DIR=... -DFP_REFERENCE=...
#       [-DFP_TOOLCHAIN=file | -DFP_CXX=compiler] [-DFP_CXX_FLAGS=flags] -P PortableCheck.cmake
#
# Builds the chart's Qt-free parts and portable_check (this folder's
# CMakeLists.txt) with a toolchain file or a compiler and flags, runs the
# check (under the toolchain's emulator, if it names one) against the bits a
# native x87 build wrote, and fails on any difference. Without the compiler
# or the emulator it says so and the test counts as skipped.
foreach(var FP_SOURCE_DIR FP_CHECK_DIR FP_REFERENCE)
    if(NOT ${var})
        message(FATAL_ERROR "PortableCheck.cmake: ${var} is not set")
    endif()
endforeach()

set(settings)
set(emulator)
set(emulator_args)
if(FP_TOOLCHAIN)
    include(${FP_TOOLCHAIN})
    find_program(compiler ${CMAKE_CXX_COMPILER})
    set(tools_found TRUE)
    if(NOT compiler)
        set(tools_found FALSE)
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator_name)
        find_program(emulator ${emulator_name})
        list(SUBLIST CMAKE_CROSSCOMPILING_EMULATOR 1 -1 emulator_args)
        if(NOT emulator)
            set(tools_found FALSE)
        endif()
    endif()
    if(NOT tools_found)
        message("portable check skipped: the compiler or emulator of ${FP_TOOLCHAIN} is not installed")
        return()
    endif()
    list(APPEND settings -DCMAKE_TOOLCHAIN_FILE=${FP_TOOLCHAIN})
elseif(FP_CXX)
    find_program(compiler ${FP_CXX})
    if(NOT compiler)
        message("portable check skipped: ${FP_CXX} is not installed")
        return()
    endif()
    list(APPEND settings -DCMAKE_CXX_COMPILER=${compiler})
endif()
if(FP_CXX_FLAGS)
    list(APPEND settings "-DCMAKE_CXX_FLAGS=${FP_CXX_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${FP_CXX_FLAGS}")
endif()

if(NOT EXISTS ${FP_CHECK_DIR}/CMakeCache.txt)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -G Ninja -S ${FP_SOURCE_DIR}/tests/chart/cross -B ${FP_CHECK_DIR}
            -DCMAKE_BUILD_TYPE=Release -DFP_SOURCE_DIR=${FP_SOURCE_DIR} ${settings}
        RESULT_VARIABLE result)
    if(result)
        file(REMOVE ${FP_CHECK_DIR}/CMakeCache.txt)
        message(FATAL_ERROR "portable check: configuring failed")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FP_CHECK_DIR} -j 2 RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "portable check: building failed")
endif()

execute_process(COMMAND ${emulator} ${emulator_args} ${FP_CHECK_DIR}/portable_check check
        ${FP_REFERENCE}
    RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "the chart's arithmetic differs from the native x87 build's (${result})")
endif()
