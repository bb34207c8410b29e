# Runs one fuzz target for a bounded time on the committed seeds; new inputs go to a scratch folder.
#   cmake -DCIBLE=... -DCORPUS=... -DTRAVAIL=... -DDUREE=... -P
file(REMOVE_RECURSE ${TRAVAIL})
file(MAKE_DIRECTORY ${TRAVAIL})
execute_process(COMMAND ${CIBLE} -max_total_time=${DUREE} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
                        ${TRAVAIL} ${CORPUS}
                RESULT_VARIABLE r)
if(NOT r EQUAL 0)
    message(FATAL_ERROR "${CIBLE}: échec (${r}); l'entrée fautive est dans le dossier courant (crash-*, leak-*, timeout-*)")
endif()
