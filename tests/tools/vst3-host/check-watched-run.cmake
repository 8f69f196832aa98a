# Runs the offline host with --rt-watch and passes when it exits 0 and the watch's summary says
# 0 violations in at least one watched span (a run that marked nothing proves nothing).
#
#   cmake -DHOST=... -DBUNDLE=... -DINPUT=... -DOUTPUT=... -P check-watched-run.cmake
execute_process(
    COMMAND "${HOST}" "${BUNDLE}" process "${INPUT}" "${OUTPUT}" --block 8 --rt-watch
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the host under the real-time watch exited with ${result}")
endif()
if(NOT errors MATCHES "rt-watch: 0 violations in [1-9][0-9]* watched span")
    message(FATAL_ERROR "the watch's summary does not show 0 violations in watched spans")
endif()
