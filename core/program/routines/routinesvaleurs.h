// Values written with their unit through the document's unit catalogue, and the proposal to keep
// computed results as document constants.
#pragma once

#include <cstdint>
#include <string>

struct IEdition;

std::string ValeurAvecUniteEnTexte(IEdition& edition, const std::string& idfUnite, bool hybride, double valeur);
// zero: keep the non-significant zeros.
std::string ValeurAvecUniteEnTexteEx(IEdition& edition, const std::string& idfUnite, bool hybride,
                                     int32_t precision, bool zero, double valeur);
void ValeurEtUniteEnTexte(IEdition& edition, const std::string& idfUnite, std::string& texteValeur,
                          std::string& texteUnite, bool hybride, double valeur);

// Asks whether to add the value (and its uncertainty, unless its name is "¤" or its value -1) to the
// document's constants under the first free names nom_k (and nomIncertitude_k); the answer (6: yes).
int32_t ProposeAjoutConstantes(IEdition& edition, const std::string& titre, const std::string& nom,
                               const std::string& uniteValeur, const std::string& remplacement,
                               const std::string& uniteIncertitude, double incertitude,
                               const std::string& nomIncertitude, double valeur);
// Two values: the second takes the uncertainty's place; the message replaces the heading.
int32_t ProposeAjoutConstantesEx(IEdition& edition, const std::string& message, const std::string& nom1,
                                 double valeur1, const std::string& unite1, const std::string& nom2,
                                 double valeur2, const std::string& unite2);
