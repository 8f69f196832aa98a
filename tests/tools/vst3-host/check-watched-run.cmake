# Runs the offline host on a bundle with --rt-watch, strict, and passes when it exits 0, the
# watch's summary says 0 violations in at least one watched span (a run that marked nothing
# proves nothing) and the host's output matches every EXPECT pattern.
#
#   cmake -DHOST=... -DBUNDLE=... -DWORK=FOLDER [-DINPUT=IN.wav | -DNOISE_SECONDS=N [-DTONE_HZ=F]]
#         -P check-watched-run.cmake process|demo [OPTION...] [EXPECT REGEX...]
#
# The host runs as HOST BUNDLE COMMAND INPUT FOLDER/output.wav OPTION... --rt-watch. Without
# INPUT, sox makes FOLDER/input.wav at test time: N seconds of stereo pink noise at 48 kHz, or
# of a sine of F Hz.

# The arguments after "-P" and the script's path are the run's.
include("${CMAKE_CURRENT_LIST_DIR}/script-arguments.cmake")
corvex_script_arguments(runArguments)
cmake_parse_arguments(RUN "" "" "EXPECT" ${runArguments})
list(POP_FRONT RUN_UNPARSED_ARGUMENTS command)
if(NOT command)
    message(FATAL_ERROR "check-watched-run.cmake: no host command (process or demo) given")
endif()

file(MAKE_DIRECTORY "${WORK}")
if(NOT INPUT)
    set(INPUT "${WORK}/input.wav")
    set(sound pinknoise)
    if(TONE_HZ)
        set(sound sine ${TONE_HZ})
    endif()
    execute_process(
        COMMAND sox -R -n -r 48000 -b 24 -c 2 "${INPUT}" synth ${NOISE_SECONDS} ${sound} gain -12
        RESULT_VARIABLE soxResult)
    if(NOT soxResult EQUAL 0)
        message(FATAL_ERROR "sox could not make the input ${INPUT}: ${soxResult}")
    endif()
endif()

# A demonstration's --port is where the search for its ports begins: it runs on three
# consecutive ports free at the time (its two routes and the stalled peer), and on others when
# another program took one of them before its receiver listened.
list(FIND RUN_UNPARSED_ARGUMENTS "--port" portOption)
set(attempts 1)
if(portOption GREATER -1)
    math(EXPR portIndex "${portOption} + 1")
    list(GET RUN_UNPARSED_ARGUMENTS ${portIndex} searchStart)
    set(attempts 3)
endif()

# Strict whatever the environment says: a violation must fail the run.
set(ENV{RT_WATCH_STRICT} 1)
foreach(attempt RANGE 1 ${attempts})
    if(portOption GREATER -1)
        execute_process(
            COMMAND python3 "${CMAKE_CURRENT_LIST_DIR}/../free-ports.py" ${searchStart} 3
            RESULT_VARIABLE portResult
            OUTPUT_VARIABLE port
            OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT portResult EQUAL 0)
            message(FATAL_ERROR "no three free ports for the demonstration")
        endif()
        list(REMOVE_AT RUN_UNPARSED_ARGUMENTS ${portIndex})
        list(INSERT RUN_UNPARSED_ARGUMENTS ${portIndex} ${port})
    endif()
    execute_process(
        COMMAND "${HOST}" "${BUNDLE}" ${command} "${INPUT}" "${WORK}/output.wav"
            ${RUN_UNPARSED_ARGUMENTS} --rt-watch
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(NOT errors MATCHES "is held by another program")
        break()
    endif()
endforeach()
if(result EQUAL 86)
    message(FATAL_ERROR "the real-time watch recorded violations: their call sites are above")
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the host under the real-time watch exited with ${result}")
endif()
if(NOT errors MATCHES "rt-watch: 0 violations in [1-9][0-9]* watched span")
    message(FATAL_ERROR "the watch's summary does not show 0 violations in watched spans")
endif()
foreach(pattern IN LISTS RUN_EXPECT)
    if(NOT output MATCHES "${pattern}")
        message(FATAL_ERROR "the host's report does not match \"${pattern}\"")
    endif()
endforeach()
