# Compiler settings shared by every target: language level, warnings, PIC, sanitizers, ccache.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Everything ends up in one shared module: nothing is exported unless it says so.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Paths under the source root are hashed relative to it and the working folder is left out of
# the hash, so that every clone of the repository on a machine (a CI clone among them) re-uses the
# objects another clone compiled.
find_program(CORVEX_CCACHE ccache)
if(CORVEX_CCACHE)
    set(_corvexLauncher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        CCACHE_NOHASHDIR=true "${CORVEX_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${_corvexLauncher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_corvexLauncher})
endif()

# The test command builds without debug information: it halves the compile time of the test
# programs and most of the link time. Builds for a debugger or a sanitizer report keep it on.
option(CORVEX_DEBUG_INFO "Compile with debug information where the build type asks for it" ON)
if(NOT CORVEX_DEBUG_INFO)
    add_compile_options(-g0)
endif()

if(CORVEX_SANITIZE)
    string(REPLACE " " "" _corvexSanitizers "${CORVEX_SANITIZE}")
    if(_corvexSanitizers MATCHES "thread" AND _corvexSanitizers MATCHES "address")
        message(FATAL_ERROR "CORVEX_SANITIZE: thread cannot be combined with address")
    endif()
    add_compile_options(-fsanitize=${_corvexSanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    # g++ links with --as-needed unless a sanitizer is asked for: the sanitized programs and the
    # product's module would name every library on their link lines (the packages' pkg-config
    # lists with theirs, gdk-pixbuf and X11's extensions among them), which a plain build leaves
    # out as unused. Asked for here, they link what the plain build links.
    add_link_options(-fsanitize=${_corvexSanitizers} LINKER:--as-needed)
endif()

# A sanitizer build runs several times slower: the tests' time limits (CTest's and the scripts'
# waits) are CORVEX_TIME_FACTOR times as long there. What the tests judge is unchanged.
if(CORVEX_SANITIZE)
    set(CORVEX_TIME_FACTOR 3)
else()
    set(CORVEX_TIME_FACTOR 1)
endif()

# The test programs' own sources are compiled for a quick build: what they check runs in the
# framework's libraries, which keep the build type's optimisation, and -Og compiles them in about
# 60 % of the time -O2 takes. Empty keeps the build type's level for them too.
set(CORVEX_TEST_OPTIMIZATION "-Og" CACHE STRING
    "Optimisation of the test programs' own sources (empty: the build type's)")

# Warnings apply to our own code only; dependencies are included as system headers.
set(CORVEX_WARNINGS -Wall -Wextra)
# A build with the tests (the test command's, CI's) fails on a warning in our own code; the
# packages' headers come in as system headers, whose warnings the compiler keeps to itself, and
# the packages' sources compiled here (the VST3 SDK's helpers, the generated recognizers) with
# their warnings off. The main job's Release build only reports them, so that a newer compiler's
# new warning does not stop an installation; so do the sanitizer builds, whose instrumentation
# changes what the compiler's flow analyses see and report.
if(CORVEX_BUILD_TESTS AND NOT CORVEX_SANITIZE)
    set(_corvexWarningsAsErrors ON)
else()
    set(_corvexWarningsAsErrors OFF)
endif()
option(CORVEX_WARNINGS_AS_ERRORS "Fail the build on a warning in the project's own sources"
    ${_corvexWarningsAsErrors})
if(CORVEX_WARNINGS_AS_ERRORS)
    list(APPEND CORVEX_WARNINGS -Werror)
endif()
# The thread sanitizer does not follow a stand-alone fence, and g++ says so wherever one is
# inlined (-Wtsan); ours order only atomic fields, whose accesses it checks each on its own.
if(CORVEX_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND CORVEX_WARNINGS -Wno-tsan)
endif()
# g++ 12 at -O3 (the Release build) reports overlapping copies inside std::string's own
# concatenation and insertion once they are inlined (GCC bug 105329): a false
# report on code that does not copy between overlapping ranges, in every file that appends to
# a string. Left out of that build, so that it is as clean as the test build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND CORVEX_WARNINGS $<$<CONFIG:Release>:-Wno-restrict>)
endif()
