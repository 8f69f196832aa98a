# One CTest entry per GoogleTest suite of a test executable, found when CTest starts (after the
# build), as GoogleTest's own discovery does in its PRE_TEST mode:
#
#   corvex_discover_test_suites(<target> [ENVIRONMENT <name=value>...]
#                               [ENVIRONMENT_MODIFICATION <name=op:value>...] [PER_TEST <suite>...])
#
# Each entry runs the executable once with --gtest_filter=<suite>.* and is named after the suite
# ("Codec.", "Values/Curve." and "Typed/0." give Codec, Values/Curve and Typed/0). Starting a test
# process costs tens of milliseconds (the framework archives' static initialisers, the dynamic
# linking), which thousands of one-test processes paid again for every test. A suite named after
# PER_TEST keeps one entry per test (<suite>.<test>), for a suite whose tests must each have a
# process of their own, or so long that it would hold one core busy at the end of a parallel run.
# A suite whose tests all skip passes: one test's skip must not hide another's failure.
#
# Beside them one entry runs the whole program (named after it, label "whole"), every suite but
# the PER_TEST ones in one process, before the program's other entries start: a fault of state
# kept from one suite to the next shows there (CorvexTestSuitesWrite.cmake says why).

set(CORVEX_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CorvexTestSuitesWrite.cmake")

function(corvex_discover_test_suites target)
    cmake_parse_arguments(ARG "" "" "ENVIRONMENT;ENVIRONMENT_MODIFICATION;PER_TEST" ${ARGN})
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
    set(includeFile "${base}_include.cmake")
    set(testsFile "${base}_tests.cmake")
    set(executable "$<TARGET_FILE:${target}>")
    # CTest reads the include file; it writes the tests file again whenever the executable, the
    # include file or the script that writes it changed since it was last written.
    string(CONCAT content
        "if(EXISTS [==[${executable}]==])\n"
        "  if(NOT EXISTS [==[${testsFile}]==] OR\n"
        "     NOT [==[${testsFile}]==] IS_NEWER_THAN [==[${executable}]==] OR\n"
        "     NOT [==[${testsFile}]==] IS_NEWER_THAN [==[${CORVEX_TEST_SUITES_SCRIPT}]==] OR\n"
        "     NOT [==[${testsFile}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
        "    include([==[${CORVEX_TEST_SUITES_SCRIPT}]==])\n"
        "    corvex_write_test_suites(\n"
        "      EXECUTABLE [==[${executable}]==]\n"
        "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
        "      ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]\n"
        "      ENVIRONMENT_MODIFICATION [==[${ARG_ENVIRONMENT_MODIFICATION}]==]\n"
        "      PER_TEST [==[${ARG_PER_TEST}]==]\n"
        "      TESTS_FILE [==[${testsFile}]==])\n"
        "  endif()\n"
        "  include([==[${testsFile}]==])\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    file(GENERATE OUTPUT "${includeFile}" CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${includeFile}")
endfunction()
