# lintian over the built Debian package: no error and no warning. Information tags are printed
# for the log; any kept must be explained in cmake/Packaging.cmake.
file(GLOB debs ${DEB_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${DEB_DIR}, found: ${debs}")
endif()
# lintian leaves temporary files of its own behind: in the build tree, not in /tmp.
file(MAKE_DIRECTORY ${DEB_DIR}/lintian-tmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${DEB_DIR}/lintian-tmp
    lintian --display-info --fail-on error,warning ${debs}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${out}")
if(NOT rc EQUAL 0 OR complaints)
    message(FATAL_ERROR "lintian finds fault with the package (${rc}):\n${out}${err}")
endif()
