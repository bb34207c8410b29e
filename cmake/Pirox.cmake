# Helpers shared by the CMake files of every folder.

set(PIROX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Headers that the windowed program's files parse, precompiled once for its library and once for each
# test program linking it: Qt's and the standard library's most used ones take half of such a file's
# compile time otherwise. (Libraries without Qt gain nothing from one: their files are small.)
set(PIROX_PCH_QT <algorithm> <cmath> <cstdint> <functional> <map> <memory> <string> <vector>
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QFontMetrics> <QHBoxLayout> <QKeyEvent> <QLabel>
    <QLineEdit> <QMenu> <QMouseEvent> <QObject> <QPainter> <QPushButton> <QString> <QTabWidget>
    <QTimer> <QVBoxLayout> <QWidget>)

# Unity build: each library and program compiles its files in batches of up to PIROX_UNITY_LOT, so the
# headers they share are parsed, and their inline code compiled, once per batch instead of once per
# file (a third of the processor time of the sanitizer build). Files that keep a name to themselves
# (anonymous namespace, static) never share a batch with another file keeping the same name: cmake/
# lots_unite.py shares them out. PIROX_UNITY=OFF compiles every file alone.
set(PIROX_UNITY_LOT 12 CACHE STRING "Largest number of files compiled as one in the unity build")
if(PIROX_UNITY)
    find_package(Python3 COMPONENTS Interpreter)
    if(NOT Python3_Interpreter_FOUND)
        message(STATUS "python3 not found: every file is compiled alone")
    endif()
endif()

function(pirox_unite cible)
    get_target_property(type ${cible} TYPE)
    get_target_property(imported ${cible} IMPORTED)
    if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        return()
    endif()
    get_target_property(sources ${cible} SOURCES)
    get_target_property(dossier ${cible} SOURCE_DIR)
    set(fichiers)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "\\$<")
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dossier} NORMALIZE OUTPUT_VARIABLE chemin)
            list(APPEND fichiers ${chemin})
        endif()
    endforeach()
    list(LENGTH fichiers nombre)
    if(nombre LESS 2)
        return()
    endif()
    execute_process(COMMAND ${Python3_EXECUTABLE} ${PIROX_CMAKE_DIR}/lots_unite.py ${PIROX_UNITY_LOT} ${fichiers}
                    OUTPUT_VARIABLE lots RESULT_VARIABLE r)
    if(NOT r EQUAL 0)
        message(FATAL_ERROR "lots_unite.py failed for ${cible}")
    endif()
    string(REPLACE "\n" ";" lignes "${lots}")
    foreach(ligne IN LISTS lignes)
        if(ligne MATCHES "^([0-9]+) (.+)$")
            # A file shared by two targets of a folder keeps the first one's batch (its batch mates
            # there are its batch mates here too).
            get_source_file_property(groupe "${CMAKE_MATCH_2}" TARGET_DIRECTORY ${cible} UNITY_GROUP)
            if(NOT groupe)
                set_source_files_properties("${CMAKE_MATCH_2}" TARGET_DIRECTORY ${cible}
                                            PROPERTIES UNITY_GROUP ${cible}_${CMAKE_MATCH_1})
            endif()
        endif()
    endforeach()
    set_target_properties(${cible} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Applies the unity build to every target of a folder and its subfolders.
function(pirox_unite_cibles dossier)
    if(NOT PIROX_UNITY OR NOT Python3_Interpreter_FOUND)
        return()
    endif()
    get_property(cibles DIRECTORY ${dossier} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(cible IN LISTS cibles)
        pirox_unite(${cible})
    endforeach()
    get_property(sous DIRECTORY ${dossier} PROPERTY SUBDIRECTORIES)
    foreach(s IN LISTS sous)
        pirox_unite_cibles(${s})
    endforeach()
endfunction()

# Sources of a folder and its subfolders (new files are picked up without editing CMake files).
function(pirox_glob_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# A library loaded by the program with dlopen (libXxx.so in lib/pirox/ObjetCOM).
function(pirox_add_deliverable name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PIROX_COM_DIR}
        BUILD_RPATH "$ORIGIN/.."
        INSTALL_RPATH "$ORIGIN/..")
    # A library binds to its own copy of the shared core routines, whatever else is loaded.
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
    target_link_libraries(${name} PRIVATE piroxbase piroxrt ${A_LIBS})
endfunction()

# One test program of an area, labelled with that area.
function(pirox_add_test name)
    cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PIROX_TEST_DIR})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # The test framework's header is parsed once per test program, not once per file.
    set(entetes <gtest/gtest.h>)
    if(piroxapp IN_LIST A_LIBS)
        list(APPEND entetes ${PIROX_PCH_QT})
    endif()
    target_precompile_headers(${name} PRIVATE ${entetes})
    # Test files compile without optimisation: a third less compile time, the same sanitizer checks;
    # the code under test keeps the build's own level.
    if(PIROX_SANITIZE)
        target_compile_options(${name} PRIVATE -O0)
    endif()
    # The build and source folders reach the tests through one small library (CheminConstruction), so
    # that no test object holds them.
    if(NOT TARGET pirox_chemins_test)
        add_library(pirox_chemins_test STATIC ${CMAKE_SOURCE_DIR}/tests/chemins_construction.cpp)
        target_compile_definitions(pirox_chemins_test PRIVATE
            PIROX_BUILD_DIR="${CMAKE_BINARY_DIR}"
            PIROX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
    target_link_libraries(${name} PRIVATE pirox_chemins_test)
    # One CTest entry per suite, declared when CTest starts (the suites are listed by the program
    # itself, so new tests need no CMake change). Label, environment and cost (PIROX_TEST_COST: CTest
    # starts the costliest first until it has timed a run) are target properties, so a folder may still
    # change them after this call; PIROX_TEST_ENTIER keeps the whole program as one entry.
    set_target_properties(${name} PROPERTIES
        PIROX_TEST_LABEL ${A_LABEL}
        PIROX_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites)
    string(CONCAT inclusion
        "set(EXE [==[$<TARGET_FILE:${name}>]==])\n"
        "if(EXISTS \"\${EXE}\")\n"
        "  if(NOT EXISTS [==[${base}.cmake]==] OR\n"
        "     NOT [==[${base}.cmake]==] IS_NEWER_THAN \"\${EXE}\" OR\n"
        "     NOT [==[${base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
        "    set(NOM [==[${name}]==])\n"
        "    set(LABEL [==[$<TARGET_PROPERTY:${name},PIROX_TEST_LABEL>]==])\n"
        "    set(ENV [==[$<TARGET_PROPERTY:${name},PIROX_TEST_ENVIRONMENT>]==])\n"
        "    set(COUT [==[$<TARGET_PROPERTY:${name},PIROX_TEST_COST>]==])\n"
        "    set(ENTIER [==[$<TARGET_PROPERTY:${name},PIROX_TEST_ENTIER>]==])\n"
        "    set(DOSSIER [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
        "    set(FICHIER [==[${base}.cmake]==])\n"
        "    set(CMAKE [==[${CMAKE_COMMAND}]==])\n"
        "    include([==[${PIROX_CMAKE_DIR}/PiroxSuites.cmake]==])\n"
        "  endif()\n"
        "  include([==[${base}.cmake]==])\n"
        "else()\n"
        "  add_test([==[${name}_NON_CONSTRUIT]==] [==[${name}_NON_CONSTRUIT]==])\n"
        "endif()\n")
    file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${inclusion}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
