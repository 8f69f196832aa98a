# Run by CTest through the include file that corvex_discover_test_suites writes
# (CorvexTestSuites.cmake): lists the executable's tests and writes an add_test per suite.

function(corvex_write_test_suites)
    cmake_parse_arguments(ARG "" "" "EXECUTABLE;WORKING_DIRECTORY;ENVIRONMENT;PER_TEST;TESTS_FILE"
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
    set(content "")
    set(suite "")
    set(perTest FALSE)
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
        elseif(line MATCHES "^  ([^ ]+)" AND perTest)
            _corvex_add_suite_test(content "${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    # Written under a name of its own and renamed into place: two CTest runs that start together
    # (the test command runs the network tests beside the others) never read a half-written list.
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
    if(name MATCHES "(^|/|\\.)DISABLED_")
        string(APPEND text " DISABLED TRUE")
    endif()
    string(APPEND text ")\n")
    set(${outVar} "${text}" PARENT_SCOPE)
endfunction()
