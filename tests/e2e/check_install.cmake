# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Installs the build into a scratch prefix as the README says and checks that
# exactly the program's files land where a desktop, a software centre and man
# find them: the program, the desktop entry naming it and its icon, the icon
# in every size, the AppStream metainfo, the man page and the package
# documents; and the chart library's: the library, its public headers, its
# CMake package and pkg-config file, and where the build made it
# (DOCS_HTML) its reference documentation, the HTML as made but for the help
# project and the help file beside it. Anything else installed by default would
# also end up in a Debian package, so an unexpected file fails too. The
# program must find the library: through a run path relative to itself,
# unless the library's folder is one the loader searches anyway.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --strip
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(program ${BINDIR}/function-plots)
set(entry ${DATADIR}/applications/${APP_ID}.desktop)
set(metainfo ${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
set(expected ${program} ${entry} ${metainfo}
    ${MANDIR}/man1/function-plots.1.gz
    ${DATADIR}/doc/function-plots/copyright
    ${DATADIR}/doc/function-plots/changelog.gz)
set(so ${LIBDIR}/libfpchart.so)
list(APPEND expected ${so} ${so}.${SOVERSION} ${so}.${VERSION}
    ${LIBDIR}/pkgconfig/fpchart.pc
    ${LIBDIR}/cmake/FpChart/FpChartConfig.cmake
    ${LIBDIR}/cmake/FpChart/FpChartConfigVersion.cmake
    ${LIBDIR}/cmake/FpChart/FpChartTargets.cmake
    ${LIBDIR}/cmake/FpChart/FpChartTargets-${CONFIG}.cmake
    ${INCLUDEDIR}/fpchart/fpchart_export.h)
foreach(header IN LISTS HEADERS)
    list(APPEND expected ${INCLUDEDIR}/fpchart/${header})
endforeach()
if(DOCS_HTML)
    set(docdir ${DATADIR}/doc/libfpchart-doc)
    file(GLOB_RECURSE pages LIST_DIRECTORIES false RELATIVE ${DOCS_HTML} ${DOCS_HTML}/*)
    list(REMOVE_ITEM pages index.qhp)
    list(FIND pages index.html at)
    if(at LESS 0)
        message(FATAL_ERROR "the documentation built in ${DOCS_HTML} has no index.html")
    endif()
    list(TRANSFORM pages PREPEND ${docdir}/html/)
    list(APPEND expected ${pages} ${docdir}/fpchart.qch)
endif()

file(READ_ELF ${PREFIX}/${program} RUNPATH runpath RPATH rpath)
if(rpath)
    message(FATAL_ERROR "${program} has the RPATH ${rpath}; only a RUNPATH is wanted")
endif()
if(LIBDIR_IS_SYSTEM)
    set(wanted_runpath "")
else()
    file(RELATIVE_PATH up /p/${BINDIR} /p/${LIBDIR})
    set(wanted_runpath "$ORIGIN/${up}")
endif()
if(NOT "${runpath}" STREQUAL "${wanted_runpath}")
    message(FATAL_ERROR "${program} has the run path \"${runpath}\", "
        "expected \"${wanted_runpath}\"")
endif()

# Every file, and that the manifest cmake --install writes (the list an
# uninstall removes) names the same ones.
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
file(STRINGS ${BUILD_DIR}/install_manifest.txt manifest)
list(TRANSFORM manifest REPLACE "^${PREFIX}/" "")

file(READ ${PREFIX}/${entry} text)
function(entry_value key out)
    if(NOT text MATCHES "(^|\n)${key}=([^\n]*)")
        message(FATAL_ERROR "${entry} has no ${key}=")
    endif()
    set(${out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# Only comments and blank lines may come before the first group.
if(NOT text MATCHES "^(#[^\n]*\n|\n)*\\[Desktop Entry\\]\n")
    message(FATAL_ERROR "${entry} does not start with [Desktop Entry]")
endif()
entry_value(Type type)
entry_value(Exec exec)
entry_value(Icon icon)
if(NOT type STREQUAL "Application")
    message(FATAL_ERROR "Type=${type}, expected Application")
endif()
if(NOT exec STREQUAL "function-plots")
    message(FATAL_ERROR "Exec=${exec} does not start the installed function-plots")
endif()

set(icons ${DATADIR}/icons/hicolor)
list(APPEND expected ${icons}/scalable/apps/${icon}.svg)
foreach(size IN LISTS ICON_SIZES)
    set(png ${icons}/${size}x${size}/apps/${icon}.png)
    list(APPEND expected ${png})
    # A PNG's header holds its width and height from byte 16 on.
    file(READ ${PREFIX}/${png} header LIMIT 24 HEX)
    math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" hex_size ${hex_size})
    string(LENGTH ${hex_size} digits)
    math(EXPR pad "8 - ${digits}")
    string(REPEAT 0 ${pad} zeros)
    if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${zeros}${hex_size}${zeros}${hex_size}")
        message(FATAL_ERROR "${png} is not a ${size}x${size} PNG (header ${header})")
    endif()
endforeach()
file(READ ${PREFIX}/${icons}/scalable/apps/${icon}.svg svg LIMIT 400)
if(NOT svg MATCHES "<svg ")
    message(FATAL_ERROR "${icons}/scalable/apps/${icon}.svg is not an SVG image")
endif()

file(READ ${PREFIX}/${metainfo} meta)
foreach(tag "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    string(FIND "${meta}" "${tag}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${metainfo} lacks ${tag}")
    endif()
endforeach()

list(SORT expected)
list(SORT installed)
list(SORT manifest)
if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed "${installed}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()
if(NOT manifest STREQUAL expected)
    string(REPLACE ";" "\n  " manifest "${manifest}")
    message(FATAL_ERROR "install_manifest.txt lists:\n  ${manifest}")
endif()
list(LENGTH expected count)
message(STATUS "installed the ${count} expected files under ${PREFIX}")
