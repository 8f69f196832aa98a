# Runs the layer check on a copy of its fixture tree, with one include line added to one file when
# PLANT_FILE is given, and checks the outcome: success, or (with EXPECTED_ERROR) a failure whose
# message matches that regular expression.
#   cmake -DPYTHON=... -DSCRIPT=... -DFIXTURE=... -DWORK=... -DLIBRARIES=...
#         [-DPLANT_FILE=Low/Low.cpp -DPLANT_INCLUDE=High/High.h] [-DEXPECTED_ERROR=regex]
#         -P check-fixture.cmake
file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURE}/tree/" DESTINATION "${WORK}")
if(DEFINED PLANT_FILE)
    file(APPEND "${WORK}/${PLANT_FILE}" "#include \"${PLANT_INCLUDE}\"\n")
endif()
execute_process(
    COMMAND "${PYTHON}" "${SCRIPT}" "${WORK}" "${FIXTURE}/${LIBRARIES}"
        "${WORK}/docs/DEVELOPMENT.md"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${WORK}")

if(DEFINED EXPECTED_ERROR)
    if(result EQUAL 0)
        message(FATAL_ERROR "The check passed, and must fail:\n${output}")
    endif()
    if(NOT errors MATCHES "${EXPECTED_ERROR}")
        message(FATAL_ERROR "Expected an error matching '${EXPECTED_ERROR}', got:\n${errors}")
    endif()
    return()
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The check failed (${result}):\n${errors}")
endif()
