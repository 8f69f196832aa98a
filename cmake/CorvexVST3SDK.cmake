# The VST3 SDK interfaces and the few helper sources we compile from Debian's copy of the SDK
# (juce-modules-source-data); nothing of the SDK is copied into the repository.
set(CORVEX_VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "The VST3 SDK folder: pluginterfaces, base and public.sdk")
if(NOT EXISTS "${CORVEX_VST3_SDK_DIR}/pluginterfaces/vst/ivstaudioprocessor.h")
    message(FATAL_ERROR "VST3 SDK not found in ${CORVEX_VST3_SDK_DIR}: install juce-modules-source-data")
endif()

# Adds the SDK's include folder (as a system folder: its warnings are not ours) and compiles the
# named SDK sources, given relative to the SDK folder, into target.
function(corvex_use_vst3_sdk target scope)
    target_include_directories(${target} SYSTEM ${scope} "${CORVEX_VST3_SDK_DIR}")
    set(sources "")
    foreach(relative IN LISTS ARGN)
        list(APPEND sources "${CORVEX_VST3_SDK_DIR}/${relative}")
    endforeach()
    if(sources)
        target_sources(${target} PRIVATE ${sources})
        set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
            PROPERTIES COMPILE_OPTIONS "-w")
    endif()
endfunction()

# A VST3 module: a MODULE target built as the Linux bundle
# <outputDir>/<bundleName>.vst3/Contents/x86_64-linux/<bundleName>.so over the VST3 adapter, the
# given sources and the framework libraries after LIBRARIES (each taken whole once, with the
# adapter's), exporting GetPluginFactory, ModuleEntry and ModuleExit and nothing else (the
# version script hides even the weak symbols of the standard library's templates).
function(corvex_add_vst3_module target bundleName outputDir)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    add_library(${target} MODULE ${ARG_UNPARSED_ARGUMENTS})
    target_compile_options(${target} PRIVATE ${CORVEX_WARNINGS})
    corvex_link_framework(${target} MirrenExt_VST3Plugin ${ARG_LIBRARIES})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME "${bundleName}"
        LIBRARY_OUTPUT_DIRECTORY "${outputDir}/${bundleName}.vst3/Contents/x86_64-linux")
    target_link_options(${target} PRIVATE
        "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map"
        "LINKER:--no-undefined")
endfunction()
