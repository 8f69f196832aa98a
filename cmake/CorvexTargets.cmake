# One-line helpers: a framework library per folder, a test executable per library folder.
#
#   mirren_add_library(Mirren/Core DEPENDS ... [PACKAGES ...])
#   mirren_add_test(Mirren/Core [DEPENDS ...])
#
# A folder path gives the target name: Mirren/Audio/DSP builds Mirren_Audio_DSP.

include(GoogleTest)

function(corvex_target_name folder outVar)
    string(REPLACE "/" "_" name "${folder}")
    set(${outVar} "${name}" PARENT_SCOPE)
endfunction()

# Framework libraries are static archives linked whole: classes register their factories in
# static initialisers that nothing else references, and a plain archive link would drop them.
function(corvex_link_whole target scope)
    foreach(dependency IN LISTS ARGN)
        if(TARGET ${dependency})
            get_target_property(dependencyType ${dependency} TYPE)
        else()
            set(dependencyType "")
        endif()
        if(dependencyType STREQUAL "STATIC_LIBRARY" AND dependency MATCHES "^Mirren|^Platform|^PluginsFilters")
            target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dependency}>")
        else()
            target_link_libraries(${target} ${scope} ${dependency})
        endif()
    endforeach()
endfunction()

function(mirren_add_library folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    corvex_target_name("${folder}" target)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        # A folder of interfaces only.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        corvex_link_whole(${target} INTERFACE ${ARG_DEPENDS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS})
    corvex_link_whole(${target} PUBLIC ${ARG_DEPENDS})
endfunction()

function(mirren_add_test folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    corvex_target_name("${folder}" library)
    set(target "${library}_Tests")
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS})
    corvex_link_whole(${target} PRIVATE ${library} ${ARG_DEPENDS})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
        CORVEX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
