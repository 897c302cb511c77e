# SPDX-License-Identifier: MIT
# What a distribution expects of the installed program and of its Debian package (debian/
# builds it with dpkg-buildpackage; CPack's DEB generator makes a quick one from a build).

# Hardening, as Debian builds its own packages: position-independent executable, stack
# protector, fortified C library calls, relocations read-only and resolved at start.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)

# The installed program finds Qt where the system keeps it: no RUNPATH, least of all one
# relative to $ORIGIN (which Qt's standard project set-up would add).
set(CMAKE_SKIP_INSTALL_RPATH ON)

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(size 48 64 128 256)
    install(FILES resources/icons/tornivo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tornivo.png)
endforeach()
install(FILES resources/icons/tornivo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/com.example.tornivo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The copyright file, the changelog and the lintian overrides of the Debian package; debhelper
# installs them itself.
option(TORNIVO_INSTALL_PACKAGE_FILES "Install debian/'s copyright, changelog and overrides" ON)

# The manual page and the changelog are installed compressed, without a time stamp inside, as
# Debian's policy wants.
set(TORNIVO_COMPRESSED_DOCS)
foreach(pair "packaging/tornivo.6:tornivo.6.gz" "debian/changelog:changelog.Debian.gz")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${output}
                       COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${output}
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DEPENDS ${CMAKE_SOURCE_DIR}/${source}
                       VERBATIM)
    list(APPEND TORNIVO_COMPRESSED_DOCS ${CMAKE_BINARY_DIR}/${output})
endforeach()
add_custom_target(tornivo_compressed_docs ALL DEPENDS ${TORNIVO_COMPRESSED_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/tornivo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TORNIVO_INSTALL_PACKAGE_FILES)
    install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz debian/copyright
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES debian/tornivo.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tornivo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tornivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tornivo developers")
set(CPACK_PACKAGE_CONTACT "The tornivo developers <developers@tornivo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spins a web site up on a 3D card")
set(CPACK_PACKAGE_DESCRIPTION [[
In Russian, promoting a web site and spinning it up are the same word.
tornivo does the second: it loads a site in an embedded browser
(Qt WebEngine), copies what the browser shows into a picture, and puts the
picture on a card that spins in 3D, faster every second, while the label
above the buttons reports the speed.

The program is a four-page wizard with a Russian user interface.]])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.tornivo.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Used at run time without being linked: the 3D card needs an OpenGL driver (Mesa's software
# one at least); Qt's Russian texts, the Tahoma face and opening links are what the pages
# expect, but the program still runs without them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-wine, xdg-utils")
include(CPack)
