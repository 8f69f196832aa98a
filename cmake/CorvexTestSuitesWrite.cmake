# Run by CTest through the include file that corvex_discover_test_suites writes
# (CorvexTestSuites.cmake): lists the executable's tests and writes an add_test per suite.

function(corvex_write_test_suites)
    cmake_parse_arguments(ARG "" ""
        "EXECUTABLE;WORKING_DIRECTORY;ENVIRONMENT;ENVIRONMENT_MODIFICATION;PER_TEST;TESTS_FILE"
        ${ARGN})
    execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
        TIMEOUT 60
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n"
            "${output}\n${errors}")
    endif()

    # A listing line is a suite ("Suite." or "Typed/0.  # TypeParam = ...") or, indented, one of
    # its tests ("  Test" or "  Test/3  # GetParam() = ..."). The comments may hold anything,
    # list separators and brackets included: those become plain characters before the split.
    string(REGEX REPLACE "[][;]" "_" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")

    # The whole program runs once more as one entry, every suite in one process in the program's
    # own order, as a host runs the framework: state one suite leaves behind (a process-wide
    # table, a cache, a registration) meets the next one there, which the entries of one suite
    # each never show. The suites named after PER_TEST stay out of it: their tests each need a
    # process of their own, or are too long to run twice. It runs before the program's other entries, never beside them, so that no
    # test meets a copy of itself running at the same time (a file or a port of a fixed name);
    # its cost, the number of its tests, starts the largest programs first.
    get_filename_component(program "${ARG_EXECUTABLE}" NAME)
    set(excluded "")
    foreach(suite IN LISTS ARG_PER_TEST)
        list(APPEND excluded "${suite}.*")
    endforeach()
    list(JOIN excluded ":" excluded)
    set(wholeFilter "*")
    if(excluded)
        set(wholeFilter "-${excluded}")
    endif()
    set(content "")
    set(suite "")
    set(perTest FALSE)
    set(testCount 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            list(FIND ARG_PER_TEST "${suite}" perTestIndex)
            if(perTestIndex GREATER -1)
                set(perTest TRUE)
            else()
                set(perTest FALSE)
                _corvex_add_suite_test(content "${suite}" "${suite}.*")
            endif()
        elseif(line MATCHES "^  ([^ ]+)")
            math(EXPR testCount "${testCount} + 1")
            if(perTest)
                _corvex_add_suite_test(content "${suite}.${CMAKE_MATCH_1}"
                    "${suite}.${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
    set(suites "${content}")
    set(content "")
    _corvex_add_suite_test(content "${program}" "${wholeFilter}")
    string(APPEND content
        "set_tests_properties([==[${program}]==] PROPERTIES LABELS whole COST ${testCount})\n"
        "${suites}")
    # Written under a name of its own and renamed into place: two CTest runs that start together
    # never read a half-written list.
    string(TIMESTAMP now "%s%f" UTC)
    string(RANDOM LENGTH 8 suffix)
    string(APPEND suffix "${now}")
    file(WRITE "${ARG_TESTS_FILE}.${suffix}" "${content}")
    file(RENAME "${ARG_TESTS_FILE}.${suffix}" "${ARG_TESTS_FILE}")
endfunction()

# Appends to the variable named by outVar the commands that add the test `name` running the tests
# that `filter` selects. A suite or test whose name begins with DISABLED_ is added disabled, as
# GoogleTest would not run it.
function(_corvex_add_suite_test outVar name filter)
    string(CONCAT text "${${outVar}}"
        "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==]")
    if(ARG_ENVIRONMENT)
        string(APPEND text " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
    endif()
    if(ARG_ENVIRONMENT_MODIFICATION)
        string(APPEND text " ENVIRONMENT_MODIFICATION [==[${ARG_ENVIRONMENT_MODIFICATION}]==]")
    endif()
    if(name MATCHES "(^|/|\\.)DISABLED_")
        string(APPEND text " DISABLED TRUE")
    endif()
    if(NOT name STREQUAL program)
        string(APPEND text " DEPENDS [==[${program}]==]")
    endif()
    string(APPEND text ")\n")
    set(${outVar} "${text}" PARENT_SCOPE)
endfunction()
