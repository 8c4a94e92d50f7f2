# What a packager needs beside the program: the licences, an uninstall that leaves nothing, and a
# Debian package made by CPack (cpack --preset game, or the package target of any build tree).

# The licences of the game and of everything it ships from others, in the package's doc folder.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/COPYING
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/docs/licenses/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/licenses/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses
  COMPONENT game PATTERN copyright EXCLUDE)
# Debian wants a changelog with every package; ours is short and compressed like the manual page.
set(PW_CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
execute_process(COMMAND date -u -R -d "${PW_RELEASE_DATE}" OUTPUT_VARIABLE _pw_release_rfc OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${PW_CHANGELOG}.txt "pebblewick (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * The first release for the Linux desktop.\n\n"
  " -- Pebblewick <${PW_SUPPORT_MAIL}>  ${_pw_release_rfc}\n")
add_custom_command(OUTPUT ${PW_CHANGELOG}.gz
  COMMAND gzip -9nc ${PW_CHANGELOG}.txt > ${PW_CHANGELOG}.gz
  DEPENDS ${PW_CHANGELOG}.txt VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PW_CHANGELOG}.gz)
install(FILES ${PW_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# cmake --build DIR --target uninstall: every file the last install wrote, then every folder of
# ours it leaves empty (never a folder that was there before with other files in it).
# The prefix of a real install (not CPack's staging one) is kept for the uninstall.
install(CODE "if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT CMAKE_INSTALL_PREFIX MATCHES \"/_CPack_Packages/\")
  file(WRITE \"${CMAKE_BINARY_DIR}/install_prefix.txt\" \"\${CMAKE_INSTALL_PREFIX}\")
endif()" COMPONENT game)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -DPREFIX_FILE=${CMAKE_BINARY_DIR}/install_prefix.txt -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)

# The Debian package. Its library dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME pebblewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pebblewick")
set(CPACK_PACKAGE_CONTACT "Pebblewick <${PW_SUPPORT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sorting game for small children")
set(CPACK_PACKAGE_DESCRIPTION
  "Drag each picture out of the panel and drop it where it belongs: the basket\n"
  "of its colour, the sky or the water, the board of its size, through twelve\n"
  "levels, with spoken praise and a picture of the finished scene. Made for\n"
  "children of about two to five.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pebblewick)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian keeps games in /usr/games (the game preset installs there); from another tree the
# program is in bin/ and the package is filed under education.
if(CMAKE_INSTALL_BINDIR STREQUAL "games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened through xdg-open and xdg-user-dir at run time; the menu's GL driver for Mesa.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, xdg-user-dirs, libegl-mesa0 | libegl-vendor, libgl1-mesa-dri")
# GLX first on X11 (its software present uses shared memory); without it the window takes EGL.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-comfortaa, libgl1, libglx-mesa0 | libglx-vendor")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PW_STORE_LINK}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
