// Raising functions and error kinds of the libraries (codes -1..-4 of the boundary).
#pragma once

#include "shared/safecall.h"

#include <string>
#include <typeinfo>

// Error kinds: never raised as themselves; LeveErreurType turns each into its message, code -1.
#define PIROX_ERREUR_TYPE(nom)                                                                            \
    class nom : public std::exception {                                                                   \
    public:                                                                                                \
        const char* what() const noexcept override { return #nom; }                                       \
    };
PIROX_ERREUR_TYPE(EValeurTropGrande)
PIROX_ERREUR_TYPE(EOperation)
PIROX_ERREUR_TYPE(EPasDeCourbe)
PIROX_ERREUR_TYPE(ESourceIncorrecte)
PIROX_ERREUR_TYPE(ERemplacer)
PIROX_ERREUR_TYPE(EImpossibleCreer)
PIROX_ERREUR_TYPE(EImpossibleUtiliser)
PIROX_ERREUR_TYPE(EMemoireInsuffisante)
PIROX_ERREUR_TYPE(ENbPointsInsuffisant)
PIROX_ERREUR_TYPE(ENbPointsCommuniquesInsuffisant)
PIROX_ERREUR_TYPE(ENbPointsTropGrand)
PIROX_ERREUR_TYPE(EDonneesNonUniques)
PIROX_ERREUR_TYPE(EDonneesNonOrdonnees)
PIROX_ERREUR_TYPE(EDonneesEspacees)
PIROX_ERREUR_TYPE(EModuloTropGrand)
PIROX_ERREUR_TYPE(ENumPointIncorrect)
PIROX_ERREUR_TYPE(EDonneesInexistantes)
PIROX_ERREUR_TYPE(EPointeurNonAlloue)
PIROX_ERREUR_TYPE(ETauxVariationNul)
PIROX_ERREUR_TYPE(ELimitesEgales)
PIROX_ERREUR_TYPE(ENomInvalide)
PIROX_ERREUR_TYPE(ENomDejaExistant)
#undef PIROX_ERREUR_TYPE

// The French message of an error kind, translated; empty for a class outside the table.
std::string MessageErreurType(const std::type_info& classe);

// "Windows ne dispose plus assez de mémoire pour stocker des données supplémentaires", translated: the
// values asked for (a run's points...) cannot be stored. Raised with code -3; a failure is that one
// when its text is this one.
std::string MsgPlusDeMemoire();
bool EstPlusDeMemoire(const std::string& message);

// Silent stop: code -4, text "Arrêt".
[[noreturn]] void LeveArret();
// Error (-3), warning (-2), information (-1).
[[noreturn]] void LeveErreurNiveau1(const std::string& texte);
[[noreturn]] void LeveErreurNiveau2(const std::string& texte);
[[noreturn]] void LeveErreurNiveau3(const std::string& texte);
// The program's names for the information and warning levels.
[[noreturn]] inline void LeverInformation(const std::string& texte) { LeveErreurNiveau3(texte); }
[[noreturn]] inline void LeverAvertissement(const std::string& texte) { LeveErreurNiveau2(texte); }

// Raises the message of an error kind with code -1.
[[noreturn]] void LeveErreurType(const std::type_info& classe);
template <class E> [[noreturn]] void LeveErreurType() { LeveErreurType(typeid(E)); }

// Polls the Escape hook: raises EArretUtilisateur when the user asked to stop.
void TestArretUtilisateur();
