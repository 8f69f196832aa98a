# One-line helpers: a framework library per folder, a test executable per library folder.
#
#   mirren_add_library(Mirren/Core DEPENDS ... [ALONE File.cpp ...] [BATCH_SIZE 0])
#   mirren_add_test(Mirren/Core [DEPENDS ...] [ALONE File.cpp ...] [PER_TEST Suite ...])
#
# A folder path gives the target name: Mirren/Audio/DSP builds Mirren_Audio_DSP.

include(CorvexTestSuites)
include(CorvexLayers)

function(corvex_target_name folder outVar)
    string(REPLACE "/" "_" name "${folder}")
    set(${outVar} "${name}" PARENT_SCOPE)
endfunction()

# Collects, depth first, every static library marked CORVEX_WHOLE that the given targets reach.
function(corvex_whole_archives outVar)
    set(pending ${ARGN})
    set(seen "")
    set(archives "")
    while(pending)
        list(POP_FRONT pending item)
        if(NOT TARGET ${item} OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(isImported ${item} IMPORTED)
        if(isImported)
            continue()
        endif()
        get_target_property(type ${item} TYPE)
        get_target_property(isWhole ${item} CORVEX_WHOLE)
        if(type STREQUAL "STATIC_LIBRARY" AND isWhole)
            list(APPEND archives ${item})
        endif()
        get_target_property(dependencies ${item} INTERFACE_LINK_LIBRARIES)
        if(dependencies)
            list(APPEND pending ${dependencies})
        endif()
    endwhile()
    set(${outVar} ${archives} PARENT_SCOPE)
endfunction()

# Framework libraries are static archives, and classes register their factories in static
# initialisers that nothing else references: a plain archive link would drop them. Every
# executable or module therefore takes each framework archive it reaches whole, exactly once;
# the ordinary mentions of the same archives that follow add nothing more.
function(corvex_link_framework target)
    target_link_libraries(${target} PRIVATE ${ARGN})
    corvex_whole_archives(archives ${ARGN})
    if(NOT archives)
        return()
    endif()
    set(options "LINKER:--whole-archive")
    foreach(archive IN LISTS archives)
        list(APPEND options "$<TARGET_FILE:${archive}>")
    endforeach()
    list(APPEND options "LINKER:--no-whole-archive")
    target_link_options(${target} PRIVATE ${options})
endfunction()

# Library sources are compiled in batches as the test sources are (below), under the same rule for
# file-local names; ALONE names the files of the folder that compile on their own, BATCH_SIZE 0
# keeps a whole folder file by file. Sources with options of their own (the SDK's, the generated
# recognizers) always compile alone.
set(CORVEX_LIBRARY_BATCH_SIZE 8 CACHE STRING
    "Library sources compiled together in one batch (0 or 1: each alone)")

function(mirren_add_library folder)
    cmake_parse_arguments(ARG "" "BATCH_SIZE" "DEPENDS;ALONE" ${ARGN})
    if(NOT DEFINED ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE ${CORVEX_LIBRARY_BATCH_SIZE})
    endif()
    corvex_target_name("${folder}" target)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        # A folder of interfaces only.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
        corvex_record_layer_library(${target})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    corvex_batch_sources(${target} SIZE ${ARG_BATCH_SIZE} ALONE ${ARG_ALONE})
    if(ARG_BATCH_SIZE GREATER 1)
        # In a batch every source is an included file, so g++ takes a class that a source
        # defines with a member of its unnamed namespace for a header's class, and warns.
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
    set_target_properties(${target} PROPERTIES CORVEX_WHOLE ON)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    corvex_record_layer_library(${target})
endfunction()

# Test sources are compiled in batches (unity build): the test framework's and the framework's
# headers are parsed once per batch instead of once per file. The files of one folder therefore
# share a translation unit and must not define the same file-local name twice; a file listed after
# ALONE is compiled on its own (a file whose helpers could not be renamed).
set(CORVEX_TEST_BATCH_SIZE 16 CACHE STRING "Test sources compiled together in one batch (0 or 1: each alone)")

function(corvex_batch_sources target)
    cmake_parse_arguments(ARG "" "SIZE" "ALONE" ${ARGN})
    if(ARG_SIZE LESS 2)
        return()
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${ARG_SIZE})
    foreach(file IN LISTS ARG_ALONE)
        set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
        if(NOT EXISTS "${path}")
            message(AUTHOR_WARNING "${target}: ${file}, listed to compile alone, does not exist")
        endif()
        set_source_files_properties("${path}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()

# The compile options of a test program's own sources: the warnings and the tests' optimisation
# (CORVEX_TEST_OPTIMIZATION), which comes after the build type's. The tests of the folders below
# keep the build type's level: their checks run signal processing, decoding and formulas whose
# templates and analyses are compiled into the test program itself, and run several times slower
# at -Og.
set(CORVEX_OPTIMIZED_TEST_FOLDERS Mirren/Audio Mirren/Math MirrenExt PluginsFilters)

function(corvex_test_compile_options target)
    cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
    set(optimization ${CORVEX_TEST_OPTIMIZATION})
    foreach(optimized IN LISTS CORVEX_OPTIMIZED_TEST_FOLDERS)
        if(ARG_FOLDER STREQUAL optimized OR ARG_FOLDER MATCHES "^${optimized}/")
            set(optimization "")
        endif()
    endforeach()
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS} ${optimization})
endfunction()

function(mirren_add_test folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS;ALONE;PER_TEST" ${ARGN})
    corvex_target_name("${folder}" library)
    set(target "${library}_Tests")
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    corvex_batch_sources(${target} SIZE ${CORVEX_TEST_BATCH_SIZE} ALONE ${ARG_ALONE})
    corvex_test_compile_options(${target} FOLDER "${folder}")
    corvex_link_framework(${target} ${library} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
        CORVEX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        CORVEX_TEST_FONTS_CONF="${PROJECT_BINARY_DIR}/tests/fonts/fonts.conf")
    # A sanitizer build's tests wait CORVEX_TIME_FACTOR times as long for a server or a program
    # they started (tests/Platform/X11/X11TestSupport.h); elsewhere the factor is 1 and left
    # out, so that the plain build's objects stay those every build folder shares in the cache.
    if(NOT CORVEX_TIME_FACTOR EQUAL 1)
        target_compile_definitions(${target} PRIVATE CORVEX_TIME_FACTOR=${CORVEX_TIME_FACTOR})
    endif()
    # The sanitizers' defaults go before what the caller exported (scripts/sanitize.sh: the
    # suppression files), which the entries keep, and whose later settings win.
    corvex_discover_test_suites(${target} PER_TEST ${ARG_PER_TEST}
        ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_prepend:halt_on_error=1 "
            "UBSAN_OPTIONS=string_prepend:print_stacktrace=1 ")
endfunction()

# A Google Benchmark program per library folder: bench/Mirren/System builds
# Mirren_System_Bench from every source in that folder except those named after EXCLUDE (the
# sources of a program of its own, below). The test command builds them; nobody runs them as
# tests, since their figures depend on the machine.
function(mirren_add_bench folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
    corvex_target_name("${folder}" library)
    set(target "${library}_Bench")
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS})
    corvex_link_framework(${target} ${library} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
endfunction()

# A benchmark program of its own beside a folder's, for a run too long or too differently linked
# to share it: mirren_add_bench_program(PluginsFilters WorstBlockBench SOURCES ... DEPENDS ...)
# builds PluginsFilters_WorstBlockBench from SOURCES over the folder's library and DEPENDS.
function(mirren_add_bench_program folder name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    corvex_target_name("${folder}" library)
    set(target "${library}_${name}")
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS})
    corvex_link_framework(${target} ${library} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
endfunction()
