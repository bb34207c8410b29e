# Configures and builds the fuzz targets with clang: cmake -DSOURCE=... -DBINAIRE=... -DCLANG=... -DCLANGXX=... -P
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINAIRE} -G Ninja
                        -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=Debug
                RESULT_VARIABLE r)
if(NOT r EQUAL 0)
    message(FATAL_ERROR "configuration des cibles de fuzzing impossible")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINAIRE} -j 2 RESULT_VARIABLE r)
if(NOT r EQUAL 0)
    message(FATAL_ERROR "construction des cibles de fuzzing impossible")
endif()
