/*
 * Turns error kinds and severity levels into exceptions carrying a translated text and a numeric
 * code. An error kind serves only as a lookup key: LeveErreurType finds its message and raises it
 * at the information level. The user's stop request has its own exception type and is raised by
 * polling.
 */
#include "core/base/erreurs/erreurs.h"

#include "core/base/langue/i18n.h"
#include "shared/runtime.h"

#include <typeindex>
#include <unordered_map>

using i18n::_;

namespace {
// Being local, the table is built on first use and does not depend on the initialisation order of
// other files. Keys are exact types, so a class derived from a listed one is not found.
const std::unordered_map<std::type_index, const char*>& TableMessages() {
    static const std::unordered_map<std::type_index, const char*> table = {
        {typeid(EValeurTropGrande), "La valeur est trop grande"},
        {typeid(EOperation), "Opération impossible à effectuer"},
        {typeid(EPasDeCourbe), "Pas de courbe à traiter"},
        {typeid(ESourceIncorrecte), "Source incorrecte"},
        {typeid(ERemplacer), "Variable déjà présente. A remplacer"},
        {typeid(EImpossibleCreer), "Impossible de créer la variable destination"},
        {typeid(EImpossibleUtiliser), "Impossible d'utiliser cette variable comme destination"},
        {typeid(EMemoireInsuffisante),
         "Plus assez de mémoire libre.\r\nEnregistrer votre travail et quitter le logiciel"},
        {typeid(ENbPointsInsuffisant), "Pas assez de points"},
        {typeid(ENbPointsCommuniquesInsuffisant), "Nombre de points communiqués insuffisants"},
        {typeid(ENbPointsTropGrand), "Trop de points"},
        {typeid(EDonneesNonUniques), "Données non uniques"},
        {typeid(EDonneesNonOrdonnees), "Les données en X doivent être triées"},
        {typeid(EDonneesEspacees), "Données espacées"},
        {typeid(EModuloTropGrand), "Modulo trop grand"},
        {typeid(ENumPointIncorrect), "Numéro de point incorrect"},
        {typeid(EDonneesInexistantes), "Données inexistantes"},
        {typeid(EPointeurNonAlloue), "Pointeur non alloué"},
        {typeid(ETauxVariationNul), "Les valeurs en X doivent être toutes différentes"},
        {typeid(ELimitesEgales), "Limites égales"},
        {typeid(ENomInvalide), "Nom invalide"},
        {typeid(ENomDejaExistant), "Nom de courbe déjà existant"},
    };
    return table;
}
} // namespace

std::string MessageErreurType(const std::type_info& classe) {
    const auto& t = TableMessages();
    auto it = t.find(std::type_index(classe));
    // The table holds source texts and translation happens at each lookup, so the message follows
    // the language in force at the call.
    return it == t.end() ? std::string() : _(it->second);
}

std::string MsgPlusDeMemoire() {
    return _("Windows ne dispose plus assez de mémoire pour stocker des données supplémentaires");
}
// Compares against a fresh translation, so a message produced under another language is not
// recognised.
bool EstPlusDeMemoire(const std::string& message) { return message == MsgPlusDeMemoire(); }

void LeveArret() { throw EOleSysError(_("Arrêt"), CODE_ARRET); }
void LeveErreurNiveau1(const std::string& texte) { throw EOleSysError(texte, CODE_ERREUR); }
void LeveErreurNiveau2(const std::string& texte) { throw EOleSysError(texte, CODE_AVERTISSEMENT); }
void LeveErreurNiveau3(const std::string& texte) { throw EOleSysError(texte, CODE_INFORMATION); }
// A class outside the table still raises, with an empty text.
void LeveErreurType(const std::type_info& classe) { LeveErreurNiveau3(MessageErreurType(classe)); }

// Returns at once when Escape was not pressed; a long computation can be interrupted only at the
// points where it calls this.
void TestArretUtilisateur() {
    if (PiroxEscapeEnfonce()) throw EArretUtilisateur(_("Arrêt par l'utilisateur"));
}
