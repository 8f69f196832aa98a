# The offline host's checks of what a host meets, on a bundle, in a home of its own (so that no
# user's default preset changes a fresh instance):
#   CHECK=defaults: "reset to default" of every parameter (--reset-defaults) sounds as a fresh
#                   instance, bit for bit;
#   CHECK=buses:    with every bus active and pattern-filled buffers (--all-buses), the run exits
#                   0 (every output the plug-in does not drive came back silent and flagged) and
#                   its report matches every EXPECT pattern.
#
#   cmake -DHOST=... -DBUNDLE=... -DWORK=FOLDER -DCHECK=defaults|buses
#         -P check-host-outputs.cmake [OPTION...] [EXPECT REGEX...]
#
# The input is 1 s of stereo pink noise at 48 kHz that sox makes in FOLDER; the OPTIONs go to
# every run.

include("${CMAKE_CURRENT_LIST_DIR}/script-arguments.cmake")
corvex_script_arguments(runArguments)
cmake_parse_arguments(RUN "" "" "EXPECT" ${runArguments})

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_CONFIG_HOME} "${WORK}/home/config")
set(ENV{XDG_DOCUMENTS_DIR} "${WORK}/home/docs")
set(input "${WORK}/input.wav")
execute_process(
    COMMAND sox -R -n -r 48000 -b 24 -c 2 "${input}" synth 1 pinknoise gain -12
    RESULT_VARIABLE soxResult)
if(NOT soxResult EQUAL 0)
    message(FATAL_ERROR "sox could not make the input ${input}: ${soxResult}")
endif()

# Runs the host's process command into WORK/NAME.wav; its report lands in reportVariable.
function(run_host name reportVariable)
    execute_process(
        COMMAND "${HOST}" "${BUNDLE}" process "${input}" "${WORK}/${name}.wav" --block 256
            ${RUN_UNPARSED_ARGUMENTS} ${ARGN}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the host's run ${name} exited with ${result}")
    endif()
    set(${reportVariable} "${output}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "defaults")
    run_host(fresh freshReport)
    run_host(reset resetReport --reset-defaults)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/fresh.wav" "${WORK}/reset.wav"
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "after every parameter's reset to its declared default the output "
                            "is not a fresh instance's")
    endif()
elseif(CHECK STREQUAL "buses")
    run_host(buses report --all-buses)
    foreach(pattern IN LISTS RUN_EXPECT)
        if(NOT report MATCHES "${pattern}")
            message(FATAL_ERROR "the host's report does not match \"${pattern}\"")
        endif()
    endforeach()
else()
    message(FATAL_ERROR "check-host-outputs.cmake: CHECK must be defaults or buses")
endif()
