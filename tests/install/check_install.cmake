# MODE=install: stages `make install PREFIX=/opt/quillbox DESTDIR=<staging root>` (the Makefile's
# own recipe, the build taken as done) and checks that every file lies under the prefix, the
# designer plugin too. MODE=package: builds the Debian package twice, checks that both are the
# same bytes, dated by the last commit, and unpacks it into a staging root. Either way, checks
# that every file stands where the desktop and the program look for it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(root ${WORK}/root)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(JOIN " " command ${ARGN})
        message(FATAL_ERROR "${command} failed (${rc}):\n${out}")
    endif()
endfunction()

if(MODE STREQUAL "install")
    set(prefix opt/quillbox)
    # A make run by `make test` hands its job server down the environment: this one is a make of
    # its own.
    run(${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
        make -C ${SOURCE} -o build install BUILD=${BUILD} PREFIX=/${prefix} DESTDIR=${root})
    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
    list(FILTER installed EXCLUDE REGEX "^${prefix}/")
    if(installed)
        message(FATAL_ERROR "make install PREFIX=/${prefix} put files outside the prefix: ${installed}")
    endif()
elseif(MODE STREQUAL "package")
    set(prefix usr)
    if(NOT EXISTS ${BUILD}/CPackConfig.cmake)
        message(FATAL_ERROR "no CPackConfig.cmake in ${BUILD}: include cmake/Packaging.cmake in the top-level CMakeLists.txt")
    endif()
    # The date in the package is the last commit's, not the time of the build.
    set(clean_env ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH)
    run(${clean_env} cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK})
    file(GLOB debs ${WORK}/*.deb)
    list(LENGTH debs count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one .deb in ${WORK}, found: ${debs}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
    run(${clean_env} cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/again)
    file(GLOB again ${WORK}/again/*.deb)
    execute_process(COMMAND cmp ${debs} ${again} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "two packages built from the same tree differ: ${out}")
    endif()
    execute_process(COMMAND git -C ${SOURCE} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0)
        execute_process(COMMAND sh -c "dpkg-deb --fsys-tarfile '${debs}' | TZ=UTC tar -tv --full-time"
            OUTPUT_VARIABLE listing)
        execute_process(COMMAND date -u -d @${epoch} "+%Y-%m-%d %H:%M:%S"
            OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX MATCHALL "[0-9]+-[0-9]+-[0-9]+ [0-9:]+" dates "${listing}")
        list(REMOVE_DUPLICATES dates)
        if(NOT dates STREQUAL committed)
            message(FATAL_ERROR "the package's files are dated ${dates}, not the last commit's ${committed}")
        endif()
    endif()
    run(dpkg-deb -x ${debs} ${root})
    execute_process(COMMAND dpkg-deb -f ${debs} Package Depends Recommends OUTPUT_VARIABLE control)
    if(NOT control MATCHES "Package: quillbox\n")
        message(FATAL_ERROR "the package is not named quillbox:\n${control}")
    endif()
    # What the program links, found by dpkg-shlibdeps, and what Qt loads at run time: the icons'
    # SVG plugins and the fonts. The X11 platform plugin comes with libqt6gui6; the package that
    # holds only the VNC and touch plugins is not needed.
    foreach(dependency libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6svg6 fonts-liberation)
        if(NOT control MATCHES "Depends: ([^\n]*[ ,])?${dependency}([ ,(]|\n|$)")
            message(FATAL_ERROR "the package does not depend on ${dependency}:\n${control}")
        endif()
    endforeach()
    if(control MATCHES "qt6-qpa-plugins")
        message(FATAL_ERROR "the package depends on qt6-qpa-plugins, which the program never loads:\n${control}")
    endif()
    if(NOT control MATCHES "Recommends: qt6-wayland")
        message(FATAL_ERROR "the package does not recommend qt6-wayland:\n${control}")
    endif()
    # Each package is named once: the computed list, not a hand-written one beside it.
    string(REGEX REPLACE ".*Depends: ([^\n]*).*" "\\1" depends "${control}")
    string(REGEX REPLACE " *\\([^)]*\\)" "" depends "${depends}")
    string(REPLACE ", " ";" depends "${depends}")
    set(names ${depends})
    list(REMOVE_DUPLICATES names)
    if(NOT names STREQUAL depends)
        message(FATAL_ERROR "the package names a dependency twice:\n${control}")
    endif()
else()
    message(FATAL_ERROR "MODE must be install or package")
endif()

set(expected
    bin/quillbox
    bin/quillbox-launcher
    share/quillbox/quillbox.hlp
    share/applications/quillbox.desktop
    share/icons/hicolor/scalable/apps/quillbox.svg
    share/metainfo/io.github.quillbox.Quillbox.metainfo.xml
    share/man/man1/quillbox.1.gz
    share/man/man1/quillbox-launcher.1.gz
    share/doc/quillbox/copyright
    share/doc/quillbox/changelog.gz)
foreach(path ${expected})
    if(NOT EXISTS ${root}/${prefix}/${path})
        message(FATAL_ERROR "${prefix}/${path} is missing from the ${MODE} tree")
    endif()
endforeach()
set(root ${root}/${prefix})
foreach(program bin/quillbox bin/quillbox-launcher)
    execute_process(COMMAND test -x ${root}/${program} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${program} is not executable")
    endif()
endforeach()

# The desktop entry names a program in bin and an icon of the hicolor theme; the help window looks
# for the help file in ../share/quillbox beside the program.
file(STRINGS ${root}/share/applications/quillbox.desktop exec REGEX "^Exec=")
file(STRINGS ${root}/share/applications/quillbox.desktop icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
if(NOT EXISTS ${root}/bin/${exec})
    message(FATAL_ERROR "the desktop entry starts '${exec}', which is not installed in bin")
endif()
if(NOT EXISTS ${root}/share/icons/hicolor/scalable/apps/${icon}.svg)
    message(FATAL_ERROR "the desktop entry's icon '${icon}' is not installed")
endif()
file(SHA256 ${root}/share/quillbox/quillbox.hlp installed_help)
file(SHA256 ${BUILD}/quillbox.hlp built_help)
if(NOT installed_help STREQUAL built_help)
    message(FATAL_ERROR "the installed help file differs from the one beside the built program")
endif()

# The designer plugin follows the prefix on `make install`, and never goes into the package.
if(DESIGNER_PLUGIN)
    if(MODE STREQUAL "install" AND NOT EXISTS ${root}/${DESIGNER_PLUGIN})
        message(FATAL_ERROR "the designer plugin is not installed at <prefix>/${DESIGNER_PLUGIN}")
    endif()
    if(MODE STREQUAL "package" AND EXISTS ${root}/${DESIGNER_PLUGIN})
        message(FATAL_ERROR "the designer plugin is in the package")
    endif()
endif()
