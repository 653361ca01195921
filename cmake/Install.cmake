# `cmake --install` puts both programs, Tarvik's catalogues (cmake/Translations.cmake), a desktop
# entry and an icon for each under the prefix, so they start from the desktop's menu.
include(GNUInstallDirs)
install(TARGETS tarvik morwen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/tarvik.desktop packaging/morwen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarvik.svg packaging/morwen.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# A test installs into a throw-away prefix and checks what landed there.
add_test(NAME install_layout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)
