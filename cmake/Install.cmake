# Installing the game: the executable in bin/, the assets in share/citydrive/, the desktop entry,
# the icon and the AppStream metadata where desktops look for them; `cpack` makes a .deb of it.
# The game finds its assets relative to its executable: bin/../share/citydrive when installed,
# the build folder's assets link (to the source tree's) when run from a build.
include(GNUInstallDirs)

file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets SYMBOLIC)

install(TARGETS citydrive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/citydrive)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${CD_PACKAGE_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${CD_PACKAGE_ID}.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${CD_PACKAGE_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME citydrive)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "City Drive developers <citydrive@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D car-driving game in a city")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries' packages, found by dpkg-shlibdeps from what the executable links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
