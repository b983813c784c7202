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
expect_answer("${help}" -geometry 100x100 --help)
# The help offers only what the program does.
execute_process(COMMAND ${no_display} ${PROGRAM} --help OUTPUT_VARIABLE out TIMEOUT 60)
if(out MATCHES "help-all")
    message(FATAL_ERROR "quillbox --help offers --help-all, which it does not answer:\n${out}")
endif()

# Unknown options (--help-all among them), Qt's own (-reverse, whose letters hold a v) and file
# names change nothing: the program is still running when it is stopped. Stopped, it leaves its
# runtime lock behind: in a runtime folder of its own.
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${WORK}/home
    XDG_RUNTIME_DIR=${WORK}/runtime ${PROGRAM} -reverse --no-such-option --help-all Quillbox.dat
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 5)
if(NOT rc MATCHES "timeout")
    message(FATAL_ERROR "quillbox with unknown arguments ended ('${rc}') instead of running:\n${out}")
endif()
