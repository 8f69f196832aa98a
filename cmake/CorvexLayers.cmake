# The layers of the framework as the build declares them: every library made by
# mirren_add_library is recorded with its folder, and once the whole tree is configured the list
# of them, each with the libraries of the list it links, is written for the include check
# (tools/layer-check/check.py).
#
#   corvex_write_layer_libraries(<file>)   deferred to the end of the top folder

# Called from the folder's own CMakeLists.txt: the folder is where the library's sources are.
function(corvex_record_layer_library target)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set_target_properties(${target} PROPERTIES CORVEX_LAYER_FOLDER "${folder}")
    set_property(GLOBAL APPEND PROPERTY CORVEX_LAYER_LIBRARIES ${target})
endfunction()

# The recorded libraries that target links, PRIVATE and PUBLIC alike (a static library's private
# links appear among its interface links as $<LINK_ONLY:...>).
function(corvex_layer_links target libraries outVar)
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own ${target} LINK_LIBRARIES)
        if(own)
            list(APPEND links ${own})
        endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
        list(APPEND links ${interface})
    endif()
    set(result "")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link IN_LIST libraries AND NOT link STREQUAL target AND NOT link IN_LIST result)
            list(APPEND result ${link})
        endif()
    endforeach()
    list(SORT result)
    set(${outVar} ${result} PARENT_SCOPE)
endfunction()

# One line per library: its target, its folder and the recorded libraries it links, separated by
# tabs (the links by spaces).
function(corvex_write_layer_libraries file)
    get_property(libraries GLOBAL PROPERTY CORVEX_LAYER_LIBRARIES)
    set(text "")
    foreach(library IN LISTS libraries)
        get_target_property(folder ${library} CORVEX_LAYER_FOLDER)
        corvex_layer_links(${library} "${libraries}" links)
        string(REPLACE ";" " " links "${links}")
        string(APPEND text "${library}\t${folder}\t${links}\n")
    endforeach()
    file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
endfunction()
