# A test that runs a command under the real-time watch in strict mode: the watch library is
# preloaded, and the command fails when anything was recorded inside its marked spans.
#
#   corvex_add_rt_watch_test(NAME <name> COMMAND <command> [<argument>...]
#                            [WORKING_DIRECTORY <folder>] [LABELS <label>...])
#
# The watch's summary line ("rt-watch: 0 violations in N watched spans ...") and, on failure,
# every call site are printed on stderr, which CTest keeps in the test's log.

function(corvex_add_rt_watch_test)
    cmake_parse_arguments(ARG "" "NAME;WORKING_DIRECTORY" "COMMAND;LABELS" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_COMMAND)
        message(FATAL_ERROR "corvex_add_rt_watch_test: NAME and COMMAND are required")
    endif()
    set(workingDirectory "")
    if(ARG_WORKING_DIRECTORY)
        set(workingDirectory WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
    endif()
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND} ${workingDirectory})
    set_tests_properties(${ARG_NAME} PROPERTIES
        ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:corvex-rt-watch>;RT_WATCH_STRICT=1")
    if(ARG_LABELS)
        set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
