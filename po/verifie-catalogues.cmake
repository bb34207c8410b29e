# Checks that every message id used by the sources is in each catalogue.
#   SOURCES_MOTS_CLES: sources whose texts are marked with _( ); SOURCES_TOUT: sources whose every
#   string literal is a message; PO_FILES: the catalogues; POT: the template written; STAMP: touched
#   when all is well; RAPPORT set: only lists what is missing, without failing; EXTRACTION set: the
#   template is written by po/extraction.py (every text of the program) instead. Lists are separated
#   by "|".
string(REPLACE "|" ";" SOURCES_MOTS_CLES "${SOURCES_MOTS_CLES}")
string(REPLACE "|" ";" SOURCES_TOUT "${SOURCES_TOUT}")
string(REPLACE "|" ";" PO_FILES "${PO_FILES}")

file(REMOVE ${POT})
if(EXTRACTION)
    execute_process(COMMAND ${PYTHON} ${EXTRACTION} pot ${RACINE} ${POT} RESULT_VARIABLE resultat ERROR_VARIABLE erreurs)
    if(NOT resultat EQUAL 0)
        message(FATAL_ERROR "extraction: ${erreurs}")
    endif()
    set(SOURCES_MOTS_CLES)
endif()
if(SOURCES_MOTS_CLES)
    execute_process(COMMAND ${XGETTEXT} --keyword=_ --from-code=UTF-8 --language=C++
                            -o ${POT} ${SOURCES_MOTS_CLES}
        RESULT_VARIABLE resultat ERROR_VARIABLE erreurs)
    if(NOT resultat EQUAL 0)
        message(FATAL_ERROR "xgettext: ${erreurs}")
    endif()
endif()
if(SOURCES_TOUT)
    execute_process(COMMAND ${XGETTEXT} --extract-all --join-existing --from-code=UTF-8 --language=C++
                            -o ${POT} ${SOURCES_TOUT}
        RESULT_VARIABLE resultat ERROR_VARIABLE erreurs)
    if(NOT resultat EQUAL 0)
        message(FATAL_ERROR "xgettext: ${erreurs}")
    endif()
endif()

set(manques)
foreach(po IN LISTS PO_FILES)
    get_filename_component(langue ${po} NAME_WE)
    set(options)
    # The French catalogue holds the ids without translation.
    if(langue STREQUAL "fr")
        set(options --use-untranslated)
    endif()
    execute_process(COMMAND ${MSGCMP} ${options} ${po} ${POT}
        RESULT_VARIABLE resultat OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs)
    if(NOT resultat EQUAL 0)
        # Keep the lines about missing texts, not those about texts no source uses any more.
        string(REGEX REPLACE "[^\n]*this message is not used\n" "" erreurs "${erreurs}")
        string(APPEND manques "${po}:\n${erreurs}${sortie}\n")
    endif()
endforeach()
if(manques AND RAPPORT)
    message(STATUS "Texts missing or untranslated in the catalogues:\n${manques}")
    return()
elseif(manques)
    message(FATAL_ERROR "Message ids missing or untranslated in the catalogues:\n${manques}")
endif()
if(RAPPORT)
    message(STATUS "Every translated text of the sources is in the catalogues.")
else()
    file(TOUCH ${STAMP})
endif()
