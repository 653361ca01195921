# Precompiled headers: the Qt and standard headers nearly every unit includes. Each library
# builds its own, as the Qt modules it links bring their own -D and include flags.
set(TESSEL_PCH_CORE
    <QString> <QByteArray> <QList> <QHash> <QMap> <QVariant> <QObject> <QDateTime> <QStringList>
    <memory> <functional> <vector> <optional>)
set(TESSEL_PCH_WIDGETS
    <QWidget> <QLabel> <QLineEdit> <QPushButton> <QCheckBox> <QComboBox> <QBoxLayout>
    <QGridLayout> <QGroupBox> <QPlainTextEdit> <QSpinBox>)

# A library made of every source in its folders, so new units need no build edits.
# WIDGETS marks a library that uses QtWidgets (directly or through the libraries it links):
# its precompiled header takes the common widgets headers as well.
function(tessel_library name)
    cmake_parse_arguments(ARG "WIDGETS" "" "DIRS;LIBS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        set(stub ${CMAKE_BINARY_DIR}/stubs/${name}.cpp)
        file(WRITE ${stub} "// this library has no units yet\n")
        list(APPEND sources ${stub})
    endif()
    # Static by default; BUILD_SHARED_LIBS makes them shared, so the test programs of a
    # sanitizer build do not each carry a copy of every library (CI's disk is small).
    add_library(${name} ${sources})
    set_property(GLOBAL APPEND PROPERTY TESSEL_LIBRARIES ${name})
    # Headers are included by their path from the source root ("kestrel/TKestrel.h").
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(TESSEL_PCH)
        target_precompile_headers(${name} PRIVATE ${TESSEL_PCH_CORE})
        if(ARG_WIDGETS)
            target_precompile_headers(${name} PRIVATE ${TESSEL_PCH_WIDGETS})
        endif()
    endif()
endfunction()
