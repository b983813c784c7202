# cmake -DSOURCE_DIR=<tree> -P check_includes.cmake
#
# Fails when an #include runs against the direction of the dependencies, or when two files
# include each other. The layers are the folders, lowest first:
#   core        platform/screen.*: the screen cursor, which the store needs without widgets
#   store       store/: QtCore only
#   platform    platform/: our layer over Qt Widgets
#   components  components/: the split panel, standing on platform alone
#   output      output/: the page writer, the report layout and the preview, given the notes
#   ui          ui/: start-up, the main window, its note list, the dialogs and the commands
#   main        ui/main.cpp: the executable
# A file may include its own layer and those listed for it below.

cmake_minimum_required(VERSION 3.25)

set(allowed_core core)
set(allowed_store core store)
set(allowed_platform core store platform)
set(allowed_components core platform components)
set(allowed_output core store platform output)
set(allowed_ui core store platform output ui)
set(allowed_main core store platform output ui)

function(layer_of file out)
    if(file MATCHES "^platform/screen\\.")
        set(layer core)
    elseif(file MATCHES "^store/")
        set(layer store)
    elseif(file MATCHES "^platform/")
        set(layer platform)
    elseif(file MATCHES "^components/")
        set(layer components)
    elseif(file STREQUAL "ui/main.cpp")
        set(layer main)
    elseif(file MATCHES "^ui/")
        set(layer ui)
    elseif(file MATCHES "^output/")
        set(layer output)
    else()
        set(layer "")
    endif()
    set(${out} ${layer} PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "Give the source tree as -DSOURCE_DIR=...")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/store/*.h ${SOURCE_DIR}/store/*.cpp
    ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
    ${SOURCE_DIR}/components/*.h ${SOURCE_DIR}/components/*.cpp
    ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/ui/*.ui
    ${SOURCE_DIR}/output/*.h ${SOURCE_DIR}/output/*.cpp ${SOURCE_DIR}/output/*.ui)

set(faults "")
set(edges "")
foreach(file ${files})
    layer_of(${file} from)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"|<header>")
    foreach(line ${lines})
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(target ${CMAKE_MATCH_1})
        elseif(line MATCHES "<header>([^<]+)</header>")
            set(target ${CMAKE_MATCH_1})
        else()
            continue()
        endif()
        # Generated form headers (ui_*.h) and headers beside the file are the file's own.
        if(NOT target MATCHES "/")
            continue()
        endif()
        layer_of(${target} to)
        if(to STREQUAL "")
            continue()
        endif()
        if(NOT to IN_LIST allowed_${from})
            list(APPEND faults "${file} (${from}) includes ${target} (${to})")
        endif()
        list(APPEND edges "${file}>${target}")
    endforeach()
endforeach()

list(REMOVE_DUPLICATES edges)
foreach(edge ${edges})
    string(REPLACE ">" ";" ends ${edge})
    list(GET ends 0 a)
    list(GET ends 1 b)
    if("${b}>${a}" IN_LIST edges AND a STRLESS b)
        list(APPEND faults "${a} and ${b} include each other")
    endif()
endforeach()

list(LENGTH files count)
if(faults)
    string(REPLACE ";" "\n  " text "${faults}")
    message(FATAL_ERROR "Includes against the layers, or in a cycle:\n  ${text}")
endif()
message(STATUS "${count} files: every include runs downward, and none runs in a cycle.")
