# The program answers --help and --version on standard output and exits 0 with no display and no
# platform plugin asked for, leaving the current folder as it was. Any other command line is
# ignored: the program starts as usual.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    --unset=QT_QPA_PLATFORM)

function(expect_answer pattern)
    string(JOIN " " command ${ARGN})
    execute_process(COMMAND ${no_display} ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT rc STREQUAL "0")
        message(FATAL_ERROR "quillbox ${command} ended with '${rc}':\n${out}${err}")
    endif()
    if(NOT out MATCHES "${pattern}")
        message(FATAL_ERROR "quillbox ${command} wrote:\n${out}\nnot matching: ${pattern}")
    endif()
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "quillbox ${command} wrote to standard error:\n${err}")
    endif()
    file(GLOB left ${WORK}/*)
    if(left)
        message(FATAL_ERROR "quillbox ${command} left files in its folder: ${left}")
    endif()
endfunction()

set(version "^Quillbox ${VERSION}\n$")
set(help "^Usage: [^\n]*quillbox \\[options\\]\n.*Quillbox\\.dat.*-h, --help.*-v, --version")
expect_answer("${version}" --version)
expect_answer("${version}" -v)
expect_answer("${version}" --no-such-option --version notes.dat)
expect_answer("${help}" --help)
expect_answer("${help}" -h)
expect_answer("${help}" --help-all)
expect_answer("${help}" -geometry 100x100 --help)

# Unknown options, Qt's own (-reverse, whose letters hold a v) and file names change nothing: the
# program is still running when it is stopped.
# Its lock stays in the build tree.
file(REMOVE_RECURSE ${WORK}-home)
file(MAKE_DIRECTORY ${WORK}-home)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${WORK}-home
    --unset=XDG_RUNTIME_DIR --unset=XDG_CACHE_HOME
    ${PROGRAM} -reverse --no-such-option Quillbox.dat
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 5)
if(NOT rc MATCHES "timeout")
    message(FATAL_ERROR "quillbox with unknown arguments ended ('${rc}') instead of running:\n${out}")
endif()
