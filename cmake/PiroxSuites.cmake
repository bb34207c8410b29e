# Run by CTest before the tests (from the include file pirox_add_test writes): lists the suites of a
# test program and declares one CTest entry per suite, so that `ctest -j` spreads them over the cores.
# Variables: EXE, NOM, LABEL, ENV (list), COUT (CTest COST, may be empty), ENTIER (true: one entry for
# the whole program), DOSSIER, FICHIER (the CTest file written), CMAKE.
execute_process(COMMAND ${CMAKE} -E env ${ENV} ${EXE} --gtest_list_tests
                WORKING_DIRECTORY ${DOSSIER} TIMEOUT 60
                RESULT_VARIABLE r OUTPUT_VARIABLE liste ERROR_VARIABLE erreurs)
set(suites)
if(r EQUAL 0 AND NOT ENTIER)
    string(REPLACE "\n" ";" lignes "${liste}")
    foreach(ligne IN LISTS lignes)
        # "Suite." or "Prefix/Suite.  # TypeParam = ..." starts a suite; its tests are indented.
        if(ligne MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
            list(APPEND suites "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()
set(contenu "")
set(proprietes "LABELS [==[${LABEL}]==] ENVIRONMENT [==[${ENV}]==] WORKING_DIRECTORY [==[${DOSSIER}]==]")
set(cout "")
if(COUT)
    string(APPEND proprietes " COST ${COUT}")
    set(cout " COST ${COUT}")
endif()
# Measured durations of the long entries ("name seconds" lines): their cost, above the program's.
set(durees "")
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../tests/durees_entrees.txt)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tests/durees_entrees.txt durees REGEX "^[^# ]+ [0-9]+$")
endif()
if(NOT suites)
    # The listing failed (or found nothing): the whole program runs as one entry, so its failure shows.
    string(APPEND contenu "add_test([==[${NOM}]==] [==[${EXE}]==])\n"
                          "set_tests_properties([==[${NOM}]==] PROPERTIES ${proprietes})\n")
else()
    foreach(suite IN LISTS suites)
        # Each entry keeps its configuration and data in folders of its own: entries running at the
        # same time never read what another one writes (options, language).
        string(REPLACE "/" "_" dossierSuite "${NOM}.${suite}")
        set(xdg "${DOSSIER}/xdg/${dossierSuite}")
        set(envSuite "${ENV};XDG_CONFIG_HOME=${xdg}/config;XDG_DATA_HOME=${xdg}/data;XDG_CACHE_HOME=${xdg}/cache")
        set(coutSuite "${cout}")
        set(duree "${durees}")
        list(FILTER duree INCLUDE REGEX "^${NOM}\\.${suite} ")
        if(duree)
            string(REGEX REPLACE "^.* " "" duree "${duree}")
            set(coutSuite " COST ${duree}")
        endif()
        string(APPEND contenu "add_test([==[${NOM}.${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                              "set_tests_properties([==[${NOM}.${suite}]==] PROPERTIES LABELS [==[${LABEL}]==] ENVIRONMENT [==[${envSuite}]==] WORKING_DIRECTORY [==[${DOSSIER}]==]${coutSuite})\n")
    endforeach()
endif()
file(WRITE ${FICHIER} "${contenu}")
