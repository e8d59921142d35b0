# What a Debian system expects beside the program: the manual pages (English, and the Chinese
# one under zh_CN), the AppStream metadata, the bash completion and the screenshot. The Debian
# package itself is built by debian/rules (scripts/package.sh does the whole), which installs
# these with the rest and adds the copyright file and the changelog. The project's version is
# the version of every piece: the program's --version, the manual pages, the metadata and the
# package.

# The release of this version is the newest entry of debian/changelog: its version must be the
# project's, and every file that carries a date takes the entry's date.
file(STRINGS debian/changelog TAMSEL_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT TAMSEL_CHANGELOG_HEAD MATCHES "^tamsel \\(([^)]+)\\) ")
    message(FATAL_ERROR "debian/changelog does not begin with an entry of tamsel: ${TAMSEL_CHANGELOG_HEAD}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog's newest version ${CMAKE_MATCH_1} is not the project's "
                        "version ${PROJECT_VERSION}")
endif()
file(STRINGS debian/changelog TAMSEL_CHANGELOG_TRAILER REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" TAMSEL_RELEASE_DATE_RFC2822 "${TAMSEL_CHANGELOG_TRAILER}")
execute_process(COMMAND env LC_ALL=C date -u +%F -d "${TAMSEL_RELEASE_DATE_RFC2822}"
                OUTPUT_VARIABLE TAMSEL_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS debian/changelog)

target_compile_definitions(tamsel PRIVATE TAMSEL_VERSION="${PROJECT_VERSION}")
# Relocations resolved at start-up and then read-only, as Debian builds its programs.
target_link_options(tamsel PRIVATE -Wl,-z,now)

set(TAMSEL_PACKAGE_FILES ${CMAKE_CURRENT_BINARY_DIR}/package)
configure_file(docs/tamsel.en.1.in ${TAMSEL_PACKAGE_FILES}/tamsel.en.1 @ONLY)
configure_file(docs/tamsel.1.in ${TAMSEL_PACKAGE_FILES}/tamsel.zh_CN.1 @ONLY)
configure_file(resources/tamsel.metainfo.xml.in
               ${TAMSEL_PACKAGE_FILES}/org.example.tamsel.metainfo.xml @ONLY)
# Debian keeps manual pages compressed, without a name or time in the header.
find_program(TAMSEL_GZIP gzip REQUIRED)
foreach(name tamsel.en.1 tamsel.zh_CN.1)
    add_custom_command(OUTPUT ${TAMSEL_PACKAGE_FILES}/${name}.gz
                       COMMAND ${TAMSEL_GZIP} -9nkf ${name} DEPENDS ${TAMSEL_PACKAGE_FILES}/${name}
                       WORKING_DIRECTORY ${TAMSEL_PACKAGE_FILES} VERBATIM)
endforeach()

add_custom_target(tamsel-package-files ALL
                  DEPENDS ${TAMSEL_PACKAGE_FILES}/tamsel.en.1.gz
                          ${TAMSEL_PACKAGE_FILES}/tamsel.zh_CN.1.gz)

# Tests that compare the installed texts with the program's own.
if(BUILD_TESTING AND TARGET test_package)
    target_compile_definitions(test_package PRIVATE
        TAMSEL_VERSION="${PROJECT_VERSION}"
        TAMSEL_MANPAGE="${TAMSEL_PACKAGE_FILES}/tamsel.zh_CN.1"
        TAMSEL_MANPAGE_EN="${TAMSEL_PACKAGE_FILES}/tamsel.en.1"
        TAMSEL_COMPLETION="${CMAKE_CURRENT_SOURCE_DIR}/resources/tamsel.bash-completion")
endif()

# English is the page man shows by default; a Chinese locale gets the Chinese page, which says
# the same, in the language of the program's texts.
install(FILES ${TAMSEL_PACKAGE_FILES}/tamsel.en.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        RENAME tamsel.1.gz)
install(FILES ${TAMSEL_PACKAGE_FILES}/tamsel.zh_CN.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1 RENAME tamsel.1.gz)
install(FILES ${TAMSEL_PACKAGE_FILES}/org.example.tamsel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/tamsel.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tamsel)
# The program's window with a fern of four pages, as the README shows it.
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DATADIR}/tamsel)
