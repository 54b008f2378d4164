# The installed game and its package.
#
#   cmake --install BUILD --prefix P   P/games/kibbo, P/games/kibbo-headless, the content in
#                                      P/share/games/kibbo/, the desktop entry, the icons, the
#                                      AppStream metainfo and the man page kibbo.6
#   cpack -G DEB (in BUILD)            the same as a Debian package under /usr
#
# The program looks for KIBBO.QAF beside itself first, then in the data folder found from its
# own place, so an installed tree may be moved as a whole.
set(KIBBO_INSTALL_BINDIR games CACHE STRING "Folder of the programs under the prefix (games or bin)")
set(KIBBO_INSTALL_DATADIR share/games/kibbo)
set(KIBBO_APP_ID org.kibboengine.Kibbo)
file(RELATIVE_PATH data_from_bin /${KIBBO_INSTALL_BINDIR} /${KIBBO_INSTALL_DATADIR})
target_compile_definitions(kibbo_shell PRIVATE KIBBO_DATA_FROM_PROGRAM="${data_from_bin}/")

install(TARGETS kibbo kibbo-headless RUNTIME DESTINATION ${KIBBO_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/KIBBO.QAF ${CMAKE_BINARY_DIR}/MDAT.DLL DESTINATION ${KIBBO_INSTALL_DATADIR})
install(FILES content/install/${KIBBO_APP_ID}.desktop DESTINATION share/applications)
install(FILES content/install/${KIBBO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES content/install/kibbo.6 DESTINATION share/man/man6)
foreach(side 16 24 32 48 64 128 256)
  install(FILES content/program/icons/kibbo-${side}.png DESTINATION share/icons/hicolor/${side}x${side}/apps
          RENAME kibbo.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kibbo)
set(CPACK_PACKAGE_VERSION 6.1.1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Puzzle game of coloured bombs, matches and chains")
set(CPACK_PACKAGE_CONTACT "Kibbo Engine maintainers <kibbo@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link, as the system's own tool finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The canvas font and the songs' soundfont: the game runs without them, but not as meant.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, timgm6mb-soundfont")
include(CPack)
