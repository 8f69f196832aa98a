# Runs the registered-id extraction on one notes file and checks the result: the expected table
# byte for byte, or (with EXPECTED_ERROR) a failure whose message matches that regular expression
# and that wrote nothing to the standard output.
#   cmake -DPYTHON=... -DSCRIPT=... -DNOTES=... -DCOUNT=...
#         (-DEXPECTED=table.tsv | -DEXPECTED_ERROR=regex) -P check-extract.cmake
execute_process(
    COMMAND "${PYTHON}" "${SCRIPT}" "${NOTES}" "${COUNT}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)

if(DEFINED EXPECTED_ERROR)
    if(result EQUAL 0)
        message(FATAL_ERROR "The extraction accepted ${NOTES}, which it must refuse")
    endif()
    if(NOT output STREQUAL "")
        message(FATAL_ERROR "The failed extraction still wrote a table:\n${output}")
    endif()
    if(NOT errors MATCHES "${EXPECTED_ERROR}")
        message(FATAL_ERROR "Expected an error matching '${EXPECTED_ERROR}', got:\n${errors}")
    endif()
    return()
endif()

if(NOT result EQUAL 0)
    message(FATAL_ERROR "The extraction failed (${result}):\n${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "The extraction of ${NOTES} differs from ${EXPECTED}:\n${output}")
endif()
