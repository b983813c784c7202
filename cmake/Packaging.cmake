# The Debian package (`make package`): the program, its launcher, help, desktop entry, icon,
# AppStream metadata, manual pages, copyright and changelog, clean under lintian (tested in
# tests/install). The Qt Designer plugin is for developers and stays out of the package.
# Two runs from the same commit give the same bytes: every date in the package is the last
# commit's (tests/install builds it twice and compares).
# CPack is set up at the end of the top-level directory, once every install() rule is known, so
# this file may be included anywhere after project().
function(quillbox_packaging)
    set(CPACK_PACKAGE_NAME quillbox)
    set(CPACK_PACKAGE_VENDOR "The Quillbox developers")
    set(CPACK_PACKAGE_CONTACT "The Quillbox developers <support@quillbox.invalid>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small desktop notes tracker")
    # Debian shows the extended description as it stands: lines of at most 80 characters.
    string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
        "Quillbox keeps notes with a title, a category, a creation date, an open or"
        "closed status and a plain-text body. It sorts, filters and searches them,"
        "prints them through a preview and publishes them as one HTML page.")
    set(CPACK_PACKAGE_HOMEPAGE_URL "https://quillbox.invalid")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # dpkg-shlibdeps finds the packages of the libraries the program links (Qt, libc, libstdc++);
    # only what Qt loads at run time is named here: the fonts the windows are laid out in, and
    # the SVG plugins that draw the icons. The X11 platform plugin (xcb) comes with libqt6gui6,
    # which the program links; the Wayland one is recommended, without it a Wayland desktop runs
    # the program through XWayland.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
    # Those SVG plugins come with libqt6svg6. An ordinary build drops QtSvg from the program's
    # links (it calls nothing of it); a sanitizer build keeps it, and dpkg-shlibdeps names it.
    # Which one it is shows in the built program, which cpack reads before it packs.
    # The same file dates the package: SOURCE_DATE_EPOCH, unless the packager set it, is the last
    # commit's date, read when cpack runs (so a commit after configuring counts), else the
    # changelog's for a tree that is no git checkout.
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)
    file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "execute_process(
    COMMAND readelf --dynamic \"$<TARGET_FILE:quillbox>\" OUTPUT_VARIABLE dynamic
    COMMAND_ERROR_IS_FATAL ANY)
if(NOT dynamic MATCHES \"\\\\[libQt6Svg\\\\.so\")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS \", libqt6svg6\")
endif()
if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")
    execute_process(COMMAND git -C \"${PROJECT_SOURCE_DIR}\" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT epoch MATCHES \"^[0-9]+$\")
        execute_process(COMMAND dpkg-parsechangelog
            -l \"${PROJECT_SOURCE_DIR}/resources/debian/changelog\" -S Timestamp
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} \"\${epoch}\")
endif()
")
    # The test and release builds carry debug information; the package does not. Debian's own
    # strip also drops the compiler's version notes, which CMake's plain strip leaves.
    set(CPACK_STRIP_FILES ON)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillbox\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

    # One package from every install component but the designer plugin's.
    get_cmake_property(components COMPONENTS)
    list(REMOVE_ITEM components designer)
    set(CPACK_INSTALL_CMAKE_PROJECTS "")
    foreach(component ${components})
        list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CMAKE_BINARY_DIR} ${PROJECT_NAME} ${component} /)
    endforeach()
    include(CPack)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quillbox_packaging)
