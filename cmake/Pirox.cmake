# Helpers shared by the CMake files of every folder.

set(PIROX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Headers that the windowed program's files parse, precompiled once for its library and once for each
# test program linking it: Qt's and the standard library's most used ones take half of such a file's
# compile time otherwise. (Libraries without Qt gain nothing from one: their files are small.)
set(PIROX_PCH_QT <algorithm> <cmath> <cstdint> <functional> <map> <memory> <string> <vector>
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QFontMetrics> <QHBoxLayout> <QKeyEvent> <QLabel>
    <QLineEdit> <QMenu> <QMouseEvent> <QObject> <QPainter> <QPushButton> <QString> <QTabWidget>
    <QTimer> <QVBoxLayout> <QWidget>)
# A wider precompiled header: the other Qt and standard headers most of those files use, and the
# project's own stable headers that most of them include (status codes, interfaces, the XML
# persistence base classes). A file of the windowed program then compiles in about a quarter less
# processor time; a change to one of these headers rebuilds the precompiled header.
option(PIROX_PCH_ETENDU "Precompile the project's widely included headers with Qt's" OFF)
set(PIROX_PCH_PIROX)
if(PIROX_PCH_ETENDU)
    list(APPEND PIROX_PCH_QT <array> <atomic> <istream> <optional> <sstream> <stdexcept> <string_view>
        <variant> <QBoxLayout> <QColor> <QDialog> <QFont> <QFrame> <QGridLayout> <QGroupBox> <QImage>
        <QMainWindow> <QMdiSubWindow> <QPointer> <QRect> <QSize> <QSpinBox> <QStringList>)
    set(PIROX_PCH_PIROX [["shared/safecall.h"]] [["shared/unknown.h"]] [["shared/guid.h"]]
        [["shared/elementbase.h"]] [["shared/safearray.h"]] [["core/base/xml/persistent.h"]]
        [["core/base/xml/rttienabler.h"]] [["core/base/xml/customxmlrtti.h"]]
        [["core/base/xml/xmlaware.h"]] [["core/base/xml/classsauvegarde.h"]]
        [["core/base/xml/collection.h"]] [["core/base/langue/i18n.h"]]
        [["core/program/parametrefenetre.h"]] [["shared/traitement.h"]] [["shared/edition.h"]]
        [["shared/courbes.h"]] [["shared/carte.h"]])
endif()

# Unity build: each library and program compiles its files in batches of up to PIROX_UNITY_LOT, so the
# headers they share are parsed, and their inline code compiled, once per batch instead of once per
# file. Files that keep a name to themselves (anonymous namespace, static) never share a batch with
# another file keeping or using the same name: cmake/lots_unite.py shares them out. A batch is a file
# of the build folder that includes its members by paths relative to itself, so that the compiler
# cache serves it to every work tree whose build folder sits at the same place (CMake's own unity files
# name the sources by absolute paths). PIROX_UNITY=OFF compiles every file alone.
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
            # A folder may keep a file alone (SKIP_UNITY_BUILD_INCLUSION).
            get_source_file_property(seul "${chemin}" TARGET_DIRECTORY ${cible} SKIP_UNITY_BUILD_INCLUSION)
            if(NOT seul)
                list(APPEND fichiers ${chemin})
            endif()
        endif()
    endforeach()
    list(LENGTH fichiers nombre)
    if(nombre LESS 2)
        return()
    endif()
    execute_process(COMMAND ${Python3_EXECUTABLE} ${PIROX_CMAKE_DIR}/lots_unite.py ${PIROX_UNITY_LOT}
                            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/unite/noms_entetes.json
                            ${CMAKE_BINARY_DIR}/unite/${cible} ${fichiers}
                    OUTPUT_VARIABLE lots RESULT_VARIABLE r)
    if(NOT r EQUAL 0)
        message(FATAL_ERROR "lots_unite.py failed for ${cible}")
    endif()
    string(REPLACE "\n" ";" lignes "${lots}")
    set(groupes)
    set(fichiers_lots)
    foreach(ligne IN LISTS lignes)
        if(ligne MATCHES "^([^ ]+) (.+)$")
            list(APPEND fichiers_lots ${CMAKE_MATCH_1})
            list(APPEND groupes "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    # A member is compiled through its batch only (it stays a source of the target for the Qt code
    # generators and the dependencies).
    if(groupes)
        set_source_files_properties(${groupes} TARGET_DIRECTORY ${cible} PROPERTIES HEADER_FILE_ONLY ON)
        set_property(GLOBAL APPEND PROPERTY PIROX_UNITY_MEMBRES_${dossier} ${groupes})
        set_property(TARGET ${cible} PROPERTY PIROX_UNITY_GROUPES ${groupes})
        list(REMOVE_DUPLICATES fichiers_lots)
        target_sources(${cible} PRIVATE ${fichiers_lots})
        # GCC's warning on a class deriving from one of an anonymous namespace holds for headers; a
        # batch is not the main file of its members, so it would warn on every such test fixture.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            set_source_files_properties(${fichiers_lots} TARGET_DIRECTORY ${cible}
                                        PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
        endif()
    endif()
    set_property(TARGET ${cible} PROPERTY PIROX_UNITY_FICHIERS ${fichiers})
endfunction()

# A file that a target compiles alone but another target of its folder in a batch (the property is
# the folder's) gets a batch of its own in the first.
function(pirox_unite_seuls cible)
    get_target_property(fichiers ${cible} PIROX_UNITY_FICHIERS)
    if(NOT fichiers)
        return()
    endif()
    get_target_property(groupes ${cible} PIROX_UNITY_GROUPES)
    get_target_property(dossier ${cible} SOURCE_DIR)
    get_property(membres GLOBAL PROPERTY PIROX_UNITY_MEMBRES_${dossier})
    set(seul 0)
    foreach(chemin IN LISTS fichiers)
        if(chemin IN_LIST membres AND NOT chemin IN_LIST groupes)
            file(RELATIVE_PATH relatif ${CMAKE_BINARY_DIR}/unite "${chemin}")
            set(lot ${CMAKE_BINARY_DIR}/unite/${cible}_seul${seul}.cpp)
            file(CONFIGURE OUTPUT ${lot} CONTENT "// File of ${cible} (generated by the build).\n#include \"${relatif}\"\n")
            target_sources(${cible} PRIVATE ${lot})
            math(EXPR seul "${seul} + 1")
        endif()
    endforeach()
endfunction()

# Applies the unity build to every target of a folder and its subfolders.
function(pirox_unite_cibles dossier)
    if(NOT PIROX_UNITY OR NOT Python3_Interpreter_FOUND)
        return()
    endif()
    pirox_cibles_dossier(${dossier} cibles)
    foreach(cible IN LISTS cibles)
        pirox_unite(${cible})
    endforeach()
    foreach(cible IN LISTS cibles)
        pirox_unite_seuls(${cible})
    endforeach()
endfunction()

# The targets of a folder and its subfolders.
function(pirox_cibles_dossier dossier out)
    get_property(cibles DIRECTORY ${dossier} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(sous DIRECTORY ${dossier} PROPERTY SUBDIRECTORIES)
    foreach(s IN LISTS sous)
        pirox_cibles_dossier(${s} autres)
        list(APPEND cibles ${autres})
    endforeach()
    set(${out} ${cibles} PARENT_SCOPE)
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
    target_link_options(${name} PRIVATE ${PIROX_LIB_LINK_OPTIONS})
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
        list(APPEND entetes ${PIROX_PCH_QT} ${PIROX_PCH_PIROX})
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
