# Tarvik's gettext catalogues: locale/<LANG>/Tarvik.po compiled with msgfmt into
# <build>/locale/<LANG>/LC_MESSAGES/Tarvik.mo, next to the program, and installed under
# share/tarvik/locale. The tarvik_pot target extracts the texts marked in the sources.

find_program(MSGFMT_EXECUTABLE msgfmt)
find_program(XGETTEXT_EXECUTABLE xgettext)

if(NOT MSGFMT_EXECUTABLE)
    message(WARNING "msgfmt not found: Tarvik's translation catalogues are not built")
    return()
endif()

file(GLOB tarvik_po_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/*/Tarvik.po)
set(tarvik_mo_files "")
foreach(po IN LISTS tarvik_po_files)
    get_filename_component(lang_dir ${po} DIRECTORY)
    get_filename_component(lang ${lang_dir} NAME)
    set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/Tarvik.mo)
    add_custom_command(OUTPUT ${mo}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
        COMMAND ${MSGFMT_EXECUTABLE} --check-format -o ${mo} ${po}
        DEPENDS ${po}
        COMMENT "Compiling the ${lang} catalogue"
        VERBATIM)
    list(APPEND tarvik_mo_files ${mo})
    install(FILES ${mo} DESTINATION share/tarvik/locale/${lang}/LC_MESSAGES)
endforeach()

add_custom_target(tarvik_translations ALL DEPENDS ${tarvik_mo_files})
# The main window looks for the catalogues beside the program: build them with it.
if(TARGET tarvik_main)
    add_dependencies(tarvik_main tarvik_translations)
endif()

# The texts are extracted by scripts/catalogue.sh, which also checks that each has an English
# entry (a test, and a step of the CI run).
if(XGETTEXT_EXECUTABLE)
    add_custom_target(tarvik_pot
        COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/catalogue.sh extract ${CMAKE_BINARY_DIR}/locale/Tarvik.pot
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        COMMENT "Extracting Tarvik's texts into locale/Tarvik.pot"
        VERBATIM)
    find_program(MSGCMP_EXECUTABLE msgcmp)
    if(MSGCMP_EXECUTABLE)
        enable_testing()
        add_test(NAME tarvik_english_catalogue COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/catalogue.sh check)
    endif()
endif()
