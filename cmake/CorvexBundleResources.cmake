# A VST3 bundle's data folder, "<bundle>.vst3/Contents/Resources": copied from a folder of the
# repository, with the files the build takes from Debian's packages (fonts, the licences of the
# libraries the module uses) and the user manual made from its text source with groff where
# groff can write PDF. Staged whole on every change, so that no file removed from the source stays
# behind in the bundle.

find_program(CORVEX_GROFF groff)
# groff places a picture in a PDF after asking pdfinfo its size.
find_program(CORVEX_PDFINFO pdfinfo)

# Packages whose copyright files go into "Legal": the libraries the product's module links or
# compiles in, the fonts its skin loads.
set(CORVEX_LEGAL_PACKAGES
    angelscript-dev libangelscript2.35.1 libangelscript-addon2.35.1 juce-modules-source-data
    fst-dev libglib2.0-0 libcairo2 libpixman-1-0 libfreetype6 libharfbuzz0b libfontconfig1 libpng16-16 zlib1g librsvg2-2
    libxerces-c3.2 libtinyxml2-9 libantlr3c-3.4-0 libtag1v5-vanilla libwavpack1 libsamplerate0
    libminiupnpc17 libcpp-httplib0.11 libssl3 libx11-6 libxcursor1 libxfixes3 libosmesa6
    libglu1-mesa libeigen3-dev libboost1.74-dev libutfcpp-dev fonts-dejavu-core)
set(CORVEX_BUNDLE_FONTS
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# Stages sourceDir (but its "tools" folder) into the data folder of the bundle bundleDir, with
# the fonts in "Skins/fonts", the licences in "Legal" and, from manualSource (groff -ms text),
# "manual.pdf"; target is made a dependency of module. The PNG files after MANUAL_PICTURES are
# the pictures the manual shows: each is made a PDF (corvex-png-to-pdf) that the manual names
# "\*[picturedir]<name>.pdf" while the number register "pictures" is 1 (0 where groff cannot
# place pictures, pdfinfo missing).
function(corvex_add_bundle_resources target module bundleDir sourceDir manualSource)
    cmake_parse_arguments(PARSE_ARGV 5 arg "" "" "MANUAL_PICTURES")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${sourceDir}/*")
    set(legalFiles "")
    foreach(package IN LISTS CORVEX_LEGAL_PACKAGES)
        if(EXISTS "/usr/share/doc/${package}/copyright")
            list(APPEND legalFiles "/usr/share/doc/${package}/copyright")
        endif()
    endforeach()
    set(groff "")
    if(CORVEX_GROFF)
        execute_process(COMMAND "${CORVEX_GROFF}" -Tpdf -ms /dev/null
            RESULT_VARIABLE groffResult OUTPUT_QUIET ERROR_QUIET)
        if(groffResult EQUAL 0)
            set(groff "${CORVEX_GROFF}")
        endif()
    endif()
    if(NOT groff)
        message(STATUS "groff cannot write PDF: the bundle ships no user manual")
    endif()
    set(pictures "")
    set(converter "")
    set(converterTarget "")
    if(groff AND CORVEX_PDFINFO AND arg_MANUAL_PICTURES)
        set(pictures "${arg_MANUAL_PICTURES}")
        set(converter "$<TARGET_FILE:corvex-png-to-pdf>")
        set(converterTarget corvex-png-to-pdf)
    elseif(groff)
        message(STATUS "pdfinfo (poppler-utils) is missing: the user manual shows no pictures")
    endif()
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${sourceDir}" "-DBUNDLE=${bundleDir}"
            "-DFONTS=${CORVEX_BUNDLE_FONTS}" "-DLEGAL_PACKAGES=${CORVEX_LEGAL_PACKAGES}"
            "-DMANUAL=${manualSource}" "-DGROFF=${groff}" "-DPICTURES=${pictures}"
            "-DCONVERTER=${converter}" "-DPICTURES_DIR=${CMAKE_CURRENT_BINARY_DIR}/${target}-pictures"
            -P "${PROJECT_SOURCE_DIR}/cmake/CorvexStageBundleResources.cmake"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${sources} ${legalFiles} ${CORVEX_BUNDLE_FONTS} "${manualSource}" ${pictures}
            ${converterTarget}
            "${PROJECT_SOURCE_DIR}/cmake/CorvexStageBundleResources.cmake"
        COMMENT "Staging the data folder of ${bundleDir}"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${stamp}")
    add_dependencies(${module} ${target})
endfunction()
