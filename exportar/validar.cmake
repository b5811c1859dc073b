# Runs the export tests in a fresh folder, then the glTF validator on every GLB they wrote there.
# cmake -DPRUEBAS=<test program> -DNODE=<node> -DVALIDAR=<validar.mjs> -DCARPETA=<folder>
#       [-DFILTRO=<gtest filter>] -P validar.cmake
file(REMOVE_RECURSE ${CARPETA})
file(MAKE_DIRECTORY ${CARPETA})
set(filtro)
if(FILTRO)
    set(filtro --gtest_filter=${FILTRO})
endif()
execute_process(COMMAND ${PRUEBAS} --gtest_brief=1 ${filtro} WORKING_DIRECTORY ${CARPETA}
                RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "the export tests failed (${estado})")
endif()
file(GLOB archivos ${CARPETA}/muestras/*.glb)
if(NOT archivos)
    message(FATAL_ERROR "the export tests wrote no GLB into ${CARPETA}/muestras")
endif()
execute_process(COMMAND ${NODE} ${VALIDAR} ${archivos} RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "the glTF validator refused a file (${estado})")
endif()
