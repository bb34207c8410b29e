# Object XML fuzz targets (label "core"), added only when clang with libFuzzer is installed: the build
# builds them apart with clang (a project of their own, the main build stays on g++), and each CTest
# entry runs one of them for a bounded time.
find_program(PIROX_CLANG NAMES clang clang-14)
find_program(PIROX_CLANGXX NAMES clang++ clang++-14)
set(PIROX_FUZZ_DUREE 20 CACHE STRING "Seconds each object XML fuzz target runs under CTest")
if(PIROX_CLANG AND PIROX_CLANGXX)
    execute_process(COMMAND ${PIROX_CLANGXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
                    OUTPUT_VARIABLE pirox_libfuzzer OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${pirox_libfuzzer}")
        execute_process(COMMAND ${PIROX_CLANGXX} -print-resource-dir
                        OUTPUT_VARIABLE pirox_ressources OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(pirox_libfuzzer "${pirox_ressources}/lib/linux/libclang_rt.fuzzer-x86_64.a")
    endif()
endif()
if(PIROX_CLANG AND PIROX_CLANGXX AND EXISTS "${pirox_libfuzzer}")
    set(fuzz_source ${CMAKE_CURRENT_LIST_DIR})
    set(fuzz_binaire ${CMAKE_BINARY_DIR}/fuzz-xml)
    set(fuzz_noms arbre recherche blocs document import rtf etalonnage catalogues configuration instances)
    include(ExternalProject)
    set(fuzz_cibles)
    foreach(cible ${fuzz_noms})
        list(APPEND fuzz_cibles ${fuzz_binaire}/fuzz_xml_${cible})
    endforeach()
    # Always handed to the sub-build's own Ninja, which sees what changed in the sources.
    ExternalProject_Add(fuzz_xml
        SOURCE_DIR ${fuzz_source}
        BINARY_DIR ${fuzz_binaire}
        PREFIX ${CMAKE_BINARY_DIR}/fuzz-xml-etapes
        CMAKE_GENERATOR Ninja
        CMAKE_ARGS -DCMAKE_C_COMPILER=${PIROX_CLANG} -DCMAKE_CXX_COMPILER=${PIROX_CLANGXX}
                   -DCMAKE_BUILD_TYPE=Debug -DPIROX_UNITY=${PIROX_UNITY} -DPIROX_UNITY_LOT=${PIROX_UNITY_LOT}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${fuzz_binaire} -j 2
        BUILD_ALWAYS TRUE
        BUILD_BYPRODUCTS ${fuzz_cibles}
        INSTALL_COMMAND ""
        TEST_COMMAND "")
    # Each entry runs its full time: started among the first, it never ends a run alone.
    math(EXPR fuzz_cout "${PIROX_FUZZ_DUREE} + 5")
    foreach(cible ${fuzz_noms})
        add_test(NAME fuzz_xml_${cible}
                 COMMAND ${CMAKE_COMMAND} -DCIBLE=${fuzz_binaire}/fuzz_xml_${cible}
                         -DCORPUS=${fuzz_source}/corpus/${cible} -DTRAVAIL=${fuzz_binaire}/travail-${cible}
                         -DDUREE=${PIROX_FUZZ_DUREE} -P ${fuzz_source}/lance.cmake
                 WORKING_DIRECTORY ${fuzz_binaire})
        set_tests_properties(fuzz_xml_${cible} PROPERTIES LABELS core
                             TIMEOUT 300 COST ${fuzz_cout} ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    endforeach()
else()
    message(STATUS "clang with libFuzzer not found: the object XML fuzz targets are not built")
endif()
