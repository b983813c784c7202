# The manual page's FILES section names every file the program writes or reads: each file name and
# each suffix put to the data file's name that the sources spell out (string literals such as
# "Quillbox.dat", ".lock", "Quillbox unsaved notes-%1.dat") must appear there.
# Usage: cmake -DSOURCE=<source tree> -DPAGE=<the page's source> -P check_manpage.cmake
file(READ ${PAGE} page)
string(REGEX MATCH "\n\\.SH FILES\n.*" files "${page}")
string(REGEX REPLACE "^\n\\.SH FILES\n" "" files "${files}")
string(REGEX REPLACE "\n\\.SH .*" "" files "${files}")
if(files STREQUAL "")
    message(FATAL_ERROR "${PAGE} has no FILES section")
endif()
# The page's text as a reader sees it: no escapes, fonts or quotes.
string(REPLACE "\\-" "-" files "${files}")
string(REGEX REPLACE "\\\\f[BIRP]" "" files "${files}")
string(REPLACE "\"" "" files "${files}")

set(names "")
file(GLOB_RECURSE sources ${SOURCE}/store/*.cpp ${SOURCE}/store/*.h ${SOURCE}/ui/*.cpp
    ${SOURCE}/ui/*.h ${SOURCE}/platform/*.cpp ${SOURCE}/platform/*.h ${SOURCE}/output/*.cpp
    ${SOURCE}/output/*.h)
foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "\"")
    foreach(line ${lines})
        if(line MATCHES "^#")
            continue()
        endif()
        string(REPLACE "\\\"" "" line "${line}")
        string(REGEX MATCHALL "\"[^\"]*\"" literals "${line}")
        foreach(literal ${literals})
            string(REGEX REPLACE "^\"(.*)\"$" "\\1" literal "${literal}")
            # A suffix (".saving") or a file name ("quillbox.hlp"); a dialog's filter is neither.
            if(literal MATCHES "^\\.[a-z][a-z0-9-]*$" OR
               (literal MATCHES "^[A-Za-z][^/*|]*\\.[a-z]+$" AND NOT literal MATCHES "[*|]"))
                # A number filled in ("-%1") stands for any: the page shows "-2".
                string(REGEX REPLACE "%[0-9]" "2" literal "${literal}")
                list(APPEND names "${literal}")
            endif()
        endforeach()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count LESS 5)
    message(FATAL_ERROR "only ${count} file names found in the sources (${names}): is the pattern stale?")
endif()

set(missing "")
foreach(name ${names})
    string(FIND "${files}" "${name}" at)
    if(at EQUAL -1)
        list(APPEND missing "${name}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "the manual page's FILES section does not name: ${missing}")
endif()
message("FILES names every one of: ${names}")
