# The libFuzzer programs (tests/fuzz), built with clang as a project of their own whatever
# compiler builds the rest, and a CTest test per program that runs it for a bounded time over its
# seed corpus (tests/fixtures/fuzz/<name>). Nothing is added where clang is missing.
include(ExternalProject)

option(CORVEX_BUILD_FUZZ "Build the fuzz programs with clang and run them in the tests" ON)
set(CORVEX_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz program runs in the tests")

function(corvex_add_fuzz_tests)
    if(NOT CORVEX_BUILD_FUZZ)
        return()
    endif()
    find_program(CORVEX_CLANGXX NAMES clang++ clang++-14)
    if(NOT CORVEX_CLANGXX)
        message(STATUS "clang++ not found: the fuzz programs are not built")
        return()
    endif()
    set(binaryDir "${PROJECT_BINARY_DIR}/fuzz")
    # The launcher (ccache through cmake -E env) is a list: its items travel joined by "|".
    string(REPLACE ";" "|" launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
    ExternalProject_Add(CorvexFuzz
        SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests/fuzz"
        BINARY_DIR "${binaryDir}"
        LIST_SEPARATOR |
        CMAKE_ARGS "-DCMAKE_CXX_COMPILER=${CORVEX_CLANGXX}" -DCMAKE_BUILD_TYPE=
            "-DCORVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "-DCMAKE_CXX_COMPILER_LAUNCHER=${launcher}"
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    # Program, seed corpus.
    set(programs
        Mirren_Audio_IO_FlacFuzz flac
        Mirren_Audio_IO_Mp3Fuzz mp3
        Mirren_Audio_IO_WavFuzz wav
        Mirren_Audio_IO_TCPIO_Fuzzer network)
    while(programs)
        list(POP_FRONT programs program corpus)
        # New inputs go to a folder of the build; the seeds are only read.
        set(found "${binaryDir}/found/${corpus}")
        file(MAKE_DIRECTORY "${found}")
        add_test(NAME Fuzz.${corpus}
            COMMAND "${binaryDir}/${program}" -max_total_time=${CORVEX_FUZZ_SECONDS}
                -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${found}"
                "${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/${corpus}")
        set_tests_properties(Fuzz.${corpus} PROPERTIES LABELS fuzz
            TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
    endwhile()
endfunction()
