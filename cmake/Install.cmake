# `cmake --install` puts both programs, Tarvik's catalogues (cmake/Translations.cmake), a desktop
# entry and an icon for each under the prefix, so they start from the desktop's menu.
include(GNUInstallDirs)
install(TARGETS tarvik morwen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(BUILD_SHARED_LIBS)
    # The programs find their libraries beside them under the prefix.
    get_property(tessel_shared_libs GLOBAL PROPERTY TESSEL_LIBRARIES)
    install(TARGETS ${tessel_shared_libs} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    set_target_properties(tarvik morwen ${tessel_shared_libs} PROPERTIES
        INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
endif()
install(FILES packaging/tarvik.desktop packaging/morwen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarvik.svg packaging/morwen.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# A test installs into a throw-away prefix and checks what landed there.
add_test(NAME install_layout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)

# The sample user font of the emulated register. The font page looks for it beside the program
# ("Fonts/", in a build folder) and under the program's data folder ("../share/tarvik/Fonts/",
# when installed); a build writes nothing outside its own folder.
install(FILES Fonts/font_9.spf DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvik/Fonts)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Fonts/font_9.spf
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/Fonts/font_9.spf ${CMAKE_BINARY_DIR}/Fonts/font_9.spf
    DEPENDS ${CMAKE_SOURCE_DIR}/Fonts/font_9.spf
    COMMENT "Putting the sample font beside the programs"
    VERBATIM)
add_custom_target(tessel_sample_font ALL DEPENDS ${CMAKE_BINARY_DIR}/Fonts/font_9.spf)
add_dependencies(tarvik tessel_sample_font)
