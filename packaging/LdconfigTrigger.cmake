# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# CPack gives a package with a shared library in the loader's folders a
# postinst and a postrm that call ldconfig. Debian has such a package
# activate the ldconfig trigger instead, which runs ldconfig once for all
# packages dpkg installs in one go; so the library's package gets a triggers
# file in place of the two scripts. Nothing else of it changes.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${deb} NAME)
    if(NOT name MATCHES "^${CPACK_FP_LIBRARY_PACKAGE}_.*\\.deb$")
        continue()
    endif()
    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree}
        RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "dpkg-deb --raw-extract ${name} failed: ${error}")
    endif()
    foreach(script postinst postrm)
        if(NOT EXISTS ${tree}/DEBIAN/${script})
            continue()
        endif()
        # Only CPack's own lines may be in it: the shell, set -e, the test of
        # the script's argument and the call.
        file(STRINGS ${tree}/DEBIAN/${script} lines)
        list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ .*\\]; then|[ \t]*ldconfig|fi|[ \t]*)$")
        if(lines)
            message(FATAL_ERROR "${name}: its ${script} does more than call ldconfig: ${lines}")
        endif()
        file(REMOVE ${tree}/DEBIAN/${script})
    endforeach()
    file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
    file(CHMOD ${tree}/DEBIAN/triggers PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${deb}
        RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "dpkg-deb --build ${name} failed: ${out}${error}")
    endif()
    file(REMOVE_RECURSE ${tree})
    message(STATUS "${name}: activates the ldconfig trigger in place of calling ldconfig")
endforeach()
