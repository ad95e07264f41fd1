# Installed documents and the packages: a Debian package built with `cpack -G DEB` (or the
# `package` target) in a Release build folder. Library dependencies come from
# dpkg-shlibdeps.

# The web page's zip: the page, its script and module, the README and the licence, to unpack
# beside the maps on a web server.
if(TOLVARN_PLATFORM STREQUAL "web")
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_PACKAGE_NAME tolvarn-viewer)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tolvarn-viewer-${PROJECT_VERSION}-web)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

if(NOT WIN32)
  set(package_docs ${CMAKE_INSTALL_DATADIR}/doc/tolvarn-viewer)

  # Manual pages and the changelog carry the project's version and are kept compressed, as
  # Debian keeps them (gzip -n: no name or time stamp, so builds give the same bytes). The
  # pages hold the version as written, so that `man -l` shows it in the source tree too;
  # tests/package checks that it is the project's.
  set(compressed_docs)
  foreach(page tolvarn-viewer tolvarn-locations tolvarn-demo-maps)
    configure_file(docs/man/${page}.1 ${PROJECT_BINARY_DIR}/docs/${page}.1 COPYONLY)
    list(APPEND compressed_docs ${page}.1)
  endforeach()
  configure_file(docs/package/changelog ${PROJECT_BINARY_DIR}/docs/changelog @ONLY)
  list(APPEND compressed_docs changelog)
  set(compressed_outputs)
  foreach(doc IN LISTS compressed_docs)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/docs/${doc}.gz
      COMMAND gzip -9 -n -c ${doc} > ${doc}.gz
      DEPENDS ${PROJECT_BINARY_DIR}/docs/${doc}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs
      VERBATIM)
    list(APPEND compressed_outputs ${PROJECT_BINARY_DIR}/docs/${doc}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed_outputs})
  foreach(page tolvarn-viewer tolvarn-locations tolvarn-demo-maps)
    install(FILES ${PROJECT_BINARY_DIR}/docs/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/docs/changelog.gz DESTINATION ${package_docs})

  # The licence in Debian's machine-readable copyright format.
  file(STRINGS LICENSE license_lines)
  list(REMOVE_AT license_lines 0 1)
  set(license_text)
  foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
      set(line ".")
    endif()
    string(APPEND license_text " ${line}\n")
  endforeach()
  string(STRIP "${license_text}" license_text)
  set(license_text " ${license_text}")
  configure_file(docs/package/copyright.in ${PROJECT_BINARY_DIR}/docs/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/docs/copyright DESTINATION ${package_docs})

  # The application's icon in the desktop's icon theme.
  foreach(size 16 32 48 64 128 256)
    install(FILES data/icons/tolvarn-viewer-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tolvarn-viewer.png)
  endforeach()
  install(FILES data/icons/tolvarn-viewer.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

if(WIN32)
  # The zip and the installer hold the programs, the players' README and the licence, as
  # text files with Windows line ends that a double-click opens.
  configure_file(docs/package/README-windows.txt ${PROJECT_BINARY_DIR}/docs/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/docs/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/docs/README.txt ${PROJECT_BINARY_DIR}/docs/LICENSE.txt
          DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME tolvarn-viewer)
set(CPACK_PACKAGE_VENDOR "The Tolvarn map viewer developers")
set(CPACK_PACKAGE_CONTACT "The Tolvarn map viewer developers <maintainers@tolvarn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "map viewer for the game Tolvarn that reads out teleport coordinates")
set(CPACK_PACKAGE_DESCRIPTION
    "Shows the six map levels of the game Tolvarn and, for the point under the\n\
mouse, names the place and gives the coordinates of the game's teleport\n\
command. Comes with tolvarn-locations, a checker of location lists, and\n\
tolvarn-demo-maps, which writes a demo set of maps.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A zip to unpack anywhere, and an installer that puts the same files into Program Files.
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME tolvarn-viewer-${PROJECT_VERSION}-windows-x64)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tolvarn map viewer")
  set(CPACK_NSIS_PACKAGE_NAME "Tolvarn map viewer ${PROJECT_VERSION}")
  set(CPACK_NSIS_DISPLAY_NAME "Tolvarn map viewer")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  # The installer's own template (cmake/nsis) and what it takes besides CPack's settings:
  # the application's icon and the version and copyright of the version resources.
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
  set(CPACK_TOLVARN_ICON ${TOLVARN_ICON})
  set(CPACK_TOLVARN_VERSION_QUAD
      ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(CPACK_TOLVARN_COPYRIGHT "${TOLVARN_COPYRIGHT}")
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugin at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
