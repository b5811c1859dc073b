# Exports one built-in scene and passes the file to the glTF validator. With GEMELA set and taskset
# found, the scene is exported a second time pinned to one core, and the two files must be equal
# byte for byte.
# cmake -DPRUEBAS=<tarvel_test> -DESCENA=<name> -DNODE=<node> -DVALIDAR=<validar.mjs>
#       -DCARPETA=<folder> [-DTASKSET=<taskset>] [-DGEMELA=ON] -P escena_exportada.cmake
file(REMOVE_RECURSE ${CARPETA})
set(filtro --gtest_also_run_disabled_tests
    --gtest_filter=Escenas/ExportarEscena.DISABLED_AlArchivo/${ESCENA})
set(archivos)
set(veces todos)
if(GEMELA AND TASKSET)
    set(veces todos uno)
endif()
foreach(vez ${veces})
    file(MAKE_DIRECTORY ${CARPETA}/${vez})
    set(delante)
    if(vez STREQUAL "uno")
        set(delante ${TASKSET} -c 0)
    endif()
    execute_process(COMMAND ${delante} ${PRUEBAS} ${filtro} --gtest_brief=1
                    WORKING_DIRECTORY ${CARPETA}/${vez} RESULT_VARIABLE estado)
    if(NOT estado EQUAL 0)
        message(FATAL_ERROR "the export of ${ESCENA} failed (${vez}: ${estado})")
    endif()
    list(APPEND archivos ${CARPETA}/${vez}/muestras/${ESCENA}.glb)
endforeach()
list(LENGTH archivos n)
if(n EQUAL 2)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${archivos} RESULT_VARIABLE distintos)
    if(NOT distintos EQUAL 0)
        message(FATAL_ERROR "${ESCENA}: the export on one core and on all differ")
    endif()
endif()
list(GET archivos 0 archivo)
execute_process(COMMAND ${NODE} ${VALIDAR} ${archivo} RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "the glTF validator refused ${archivo} (${estado})")
endif()
file(REMOVE_RECURSE ${CARPETA})
