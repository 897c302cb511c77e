# SPDX-License-Identifier: MIT
# Run after a test program is built: asks it for its test functions (and for the functions named
# in ROWS, their data rows) and writes one CTest test for each into OUTPUT, so that no function
# the program declares can be left out of the suite.
#   PROGRAM  the test program      NAME     its CTest name
#   WRAPPER  what runs it (a virtual display of its own)
#   ROWS     functions that run as one CTest test per data row
#   LABEL    the tests' kind (unit, pages, desktop or package)
#   KNOWN_FAULTS  comma-separated CTest names of tests that show a fault not yet mended,
#                 labelled known-fault
#   COSTS    comma-separated name=seconds: the tests CTest is to start first
#   DEFAULT_COST  the cost of the tests COSTS does not name (none when empty)
#   OUTPUT   the CTest file to write
cmake_minimum_required(VERSION 3.22)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{XDG_RUNTIME_DIR} "${RUNTIME}")
file(MAKE_DIRECTORY "${RUNTIME}")
file(CHMOD "${RUNTIME}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${PROGRAM}" -functions OUTPUT_VARIABLE functions ERROR_QUIET
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} -functions failed (${status})")
endif()
execute_process(COMMAND "${PROGRAM}" -datatags OUTPUT_VARIABLE rows ERROR_QUIET)
string(REPLACE "\n" ";" functions "${functions}")
string(REPLACE "\n" ";" rows "${rows}")
string(REPLACE "," ";" KNOWN_FAULTS "${KNOWN_FAULTS}")
string(REPLACE "," ";" COSTS "${COSTS}")

set(tests "")
foreach(function IN LISTS functions)
    string(REGEX REPLACE "\\(\\)$" "" function "${function}")
    if(function STREQUAL "")
        continue()
    endif()
    set(arguments ${function})
    if(function IN_LIST ROWS)
        # "Class function tag" lines.
        set(arguments "")
        foreach(row IN LISTS rows)
            if(row MATCHES "^[^ ]+ ${function} (.+)$")
                list(APPEND arguments "${function}:${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    foreach(argument IN LISTS arguments)
        set(test "${NAME}:${argument}")
        string(APPEND tests "add_test([=[${test}]=] \"${WRAPPER}\" \"${PROGRAM}\" [=[${argument}]=])\n")
        set(labels ${LABEL})
        if(test IN_LIST KNOWN_FAULTS)
            list(APPEND labels known-fault)
        endif()
        set(cost ${DEFAULT_COST})
        foreach(entry IN LISTS COSTS)
            if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL test)
                set(cost ${CMAKE_MATCH_2})
            endif()
        endforeach()
        string(APPEND tests "set_tests_properties([=[${test}]=] PROPERTIES LABELS \"${labels}\"")
        if(NOT "${cost}" STREQUAL "")
            string(APPEND tests " COST ${cost}")
        endif()
        string(APPEND tests ")\n")
    endforeach()
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
