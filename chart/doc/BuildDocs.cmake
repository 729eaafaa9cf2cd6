# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

# Runs Doxygen, which writes the HTML and the help project, then
# qhelpgenerator, which makes the Qt help file of them. Either one's warning
# fails: Doxygen's (an undocumented public member, a comment naming a
# parameter that is not there) ends in its exit status, qhelpgenerator's (a
# page it cannot find) only in its output. The HTML folder is made afresh, so
# that no page of a class that is gone stays behind to be installed, and a
# failure leaves no help file, so that the next build runs again.
#
# cmake -D DOXYGEN=... -D QHELPGENERATOR=... -D DOXYFILE=... -D HTML=... -D QCH=...
#       -P BuildDocs.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${HTML})
file(REMOVE ${QCH})

execute_process(COMMAND ${DOXYGEN} ${DOXYFILE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(STRIP "${output}" output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    string(REGEX MATCHALL "(warning|error):" warnings "${output}")
    list(LENGTH warnings count)
    message(NOTICE "${output}")
    message(FATAL_ERROR "Doxygen: ${count} warning(s) in the public headers, listed above. "
        "Every public class and member needs a /// comment.")
endif()

# Doxygen makes each keyword's id unique with the page anchor ("TChart_",
# "TChart::plotRect_a93c..."), but Qt Creator's context help asks for the
# name as code spells it, as in Qt's own help files: "TChart",
# "TChart::plotRect". qhelpgenerator keeps one keyword per id, so only the
# first of a set of overloads gets the plain id (context help leads to the
# overloads' page), and the others keep theirs, so that the index lists
# every one of them.
file(READ ${HTML}/index.qhp project)
string(REGEX MATCHALL "<keyword [^>]* id=\"[^\"]*\"" keywords "${project}")
set(taken)
foreach(keyword IN LISTS keywords)
    # Each of Doxygen's ids is unique, so replacing one replaces it alone.
    if(keyword MATCHES " id=\"(([^\"]*)_[0-9a-z]*)\"$")
        set(unique "${CMAKE_MATCH_1}")
        set(id "${CMAKE_MATCH_2}")
        if(NOT id IN_LIST taken)
            list(APPEND taken "${id}")
            string(REPLACE " id=\"${unique}\"" " id=\"${id}\"" project "${project}")
        endif()
    endif()
endforeach()
file(WRITE ${HTML}/index.qhp "${project}")

# Qt wants a runtime folder of the user's own and says so when there is none.
if(NOT DEFINED ENV{XDG_RUNTIME_DIR})
    get_filename_component(runtime ${QCH} DIRECTORY)
    set(runtime ${runtime}/runtime)
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(ENV{XDG_RUNTIME_DIR} ${runtime})
endif()
execute_process(COMMAND ${QHELPGENERATOR} ${HTML}/index.qhp -o ${QCH}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(STRIP "${errors}" errors)
if(NOT result EQUAL 0 OR output MATCHES "[Ww]arning|[Ee]rror" OR NOT errors STREQUAL ""
   OR NOT EXISTS ${QCH})
    file(REMOVE ${QCH})
    message(NOTICE "${output}${errors}")
    message(FATAL_ERROR "qhelpgenerator failed or warned (above); no help file made")
endif()
