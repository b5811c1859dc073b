# tarvel_biblioteca(NAME [FUENTES a.cpp ...] [PRUEBAS a_test.cpp ...] [DEPENDE target ...])
#
# A static library NAME from the folder's sources, and a test program NAME_test from its tests.
# Without FUENTES the library takes every *.cpp of the folder that is not a *_test.cpp; without
# PRUEBAS the tests are every *_test.cpp. Headers are included as "folder/file.hpp" from the root.
# The tests carry the library's name as their label (one value: test discovery flattens lists).
function(tarvel_biblioteca nombre)
    cmake_parse_arguments(A "" "" "FUENTES;PRUEBAS;DEPENDE" ${ARGN})
    if(NOT A_FUENTES)
        file(GLOB A_FUENTES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
        list(FILTER A_FUENTES EXCLUDE REGEX "_test\\.cpp$")
    endif()
    if(NOT A_PRUEBAS)
        file(GLOB A_PRUEBAS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    endif()
    add_library(${nombre} STATIC ${A_FUENTES})
    target_include_directories(${nombre} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${nombre} PUBLIC ${A_DEPENDE})
    if(A_PRUEBAS)
        add_executable(${nombre}_test ${A_PRUEBAS})
        target_link_libraries(${nombre}_test PRIVATE ${nombre} GTest::gtest GTest::gtest_main)
        gtest_discover_tests(${nombre}_test
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${nombre})
    endif()
endfunction()
