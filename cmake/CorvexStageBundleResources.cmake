# Run by the build (cmake -P): makes "${BUNDLE}/Contents/Resources" anew from ${SOURCE}, the fonts,
# the licences of LEGAL_PACKAGES and the manual. See CorvexBundleResources.cmake.
set(resources "${BUNDLE}/Contents/Resources")
file(REMOVE_RECURSE "${resources}")
file(MAKE_DIRECTORY "${resources}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(entry IN LISTS entries)
    if(NOT entry STREQUAL "tools")
        file(COPY "${SOURCE}/${entry}" DESTINATION "${resources}")
    endif()
endforeach()

file(MAKE_DIRECTORY "${resources}/Skins/fonts")
foreach(font IN LISTS FONTS)
    if(EXISTS "${font}")
        file(COPY "${font}" DESTINATION "${resources}/Skins/fonts")
    else()
        message(WARNING "Font ${font} is missing (package fonts-dejavu-core)")
    endif()
endforeach()

file(MAKE_DIRECTORY "${resources}/Legal")
set(listing "VX Corvex uses the libraries and fonts below, each under its own licence. Each file\n"
    "of this folder is the copyright and licence statement of one of them, as Debian ships it.\n\n")
foreach(package IN LISTS LEGAL_PACKAGES)
    set(copyright "/usr/share/doc/${package}/copyright")
    if(EXISTS "${copyright}")
        file(COPY_FILE "${copyright}" "${resources}/Legal/${package}.txt")
        string(APPEND listing "${package}.txt\n")
    endif()
endforeach()
file(WRITE "${resources}/Legal/README.txt" ${listing})

if(GROFF AND EXISTS "${MANUAL}")
    # The manual's pictures as PDF files, which groff places (in its unsafe mode, -U: it runs
    # pdfinfo for their sizes).
    set(havePictures 0)
    if(PICTURES AND CONVERTER)
        file(REMOVE_RECURSE "${PICTURES_DIR}")
        file(MAKE_DIRECTORY "${PICTURES_DIR}")
        set(havePictures 1)
        foreach(picture IN LISTS PICTURES)
            get_filename_component(name "${picture}" NAME_WE)
            execute_process(COMMAND "${CONVERTER}" "${picture}" "${PICTURES_DIR}/${name}.pdf"
                RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                set(havePictures 0)
                message(WARNING "The manual's picture ${picture} could not be made a PDF")
            endif()
        endforeach()
    endif()
    execute_process(COMMAND "${GROFF}" -U -Tpdf -ms -Kutf8 -t -rpictures=${havePictures}
            "-dpicturedir=${PICTURES_DIR}/" "${MANUAL}"
        OUTPUT_FILE "${resources}/manual.pdf" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(REMOVE "${resources}/manual.pdf")
        message(WARNING "groff could not write the user manual")
    endif()
endif()
