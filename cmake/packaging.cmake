# A Debian package of the viewer and its companion tools, built with `cpack -G DEB` (or the
# `package` target) in a Release build folder. Library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvarn-viewer)
set(CPACK_PACKAGE_VENDOR "The Tolvarn map viewer developers")
set(CPACK_PACKAGE_CONTACT "The Tolvarn map viewer developers <maintainers@tolvarn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Map viewer for the game Tolvarn that reads out teleport coordinates")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the six map levels of the game Tolvarn and, for the point under the mouse, names\n\
the place and gives the coordinates of the game's teleport command. Comes with\n\
tolvarn-locations, a checker of location lists, and tolvarn-demo-maps, which writes a\n\
demo set of maps.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugin at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)
