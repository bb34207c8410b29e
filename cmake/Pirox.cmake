# Helpers shared by the CMake files of every folder.

set(PIROX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Headers that the windowed program's files parse, precompiled once for its library and once for each
# test program linking it: Qt's and the standard library's most used ones take half of such a file's
# compile time otherwise. (Libraries without Qt gain nothing from one: their files are small.)
set(PIROX_PCH_QT <algorithm> <cmath> <cstdint> <functional> <map> <memory> <string> <vector>
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QFontMetrics> <QHBoxLayout> <QKeyEvent> <QLabel>
    <QLineEdit> <QMenu> <QMouseEvent> <QObject> <QPainter> <QPushButton> <QString> <QTabWidget>
    <QTimer> <QVBoxLayout> <QWidget>)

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
    target_compile_definitions(${name} PRIVATE
        PIROX_BUILD_DIR="${CMAKE_BINARY_DIR}"
        PIROX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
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
