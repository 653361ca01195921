# A library made of every source in its folders, so new units need no build edits.
function(tessel_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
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
    add_library(${name} STATIC ${sources})
    # Headers are included by their path from the source root ("kestrel/TKestrel.h").
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
