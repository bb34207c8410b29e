/*
 * Formats values with their units through the document's unit catalogue and offers to store
 * results as document constants. The formatting functions each fetch the catalogue anew and keep
 * no state. The proposal builds its question with them, asks it, and touches the constants only
 * after a Yes. It then searches for a free numbered name and adds the value, followed by its
 * uncertainty if there is one. The two-value variant only rearranges its arguments and calls the
 * same proposal.
 */
#include "core/program/routines/routinesvaleurs.h"

#include "core/base/langue/i18n.h"
#include "shared/constantes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/unites.h"

namespace {

constexpr int32_t ReponseOui = 6;
// Confirmation box with the Yes and No buttons.
constexpr int32_t DialogueConfirmation = 3;
constexpr int32_t BoutonsOuiNon = (1 << 0) | (1 << 1);

// A call that succeeds but yields no catalogue is raised as an error too, so callers can
// dereference the result without a test.
ComPtr<IUnites> Unites(IEdition& e) {
    ComPtr<IUnites> u;
    OleCheck(e.Unites(u.Put()));
    if (!u) throw EOleSysError(i18n::_("Opération impossible à effectuer"), CODE_ERREUR);
    return u;
}

// Replaces the first "%s" only and does not scan the inserted text again, so a name that itself
// contains "%s" stays as it is. A pattern without the mark comes back unchanged.
std::string Remplace(const std::string& motif, const std::string& valeur) {
    std::string r = motif;
    const size_t p = r.find("%s");
    if (p != std::string::npos) r.replace(p, 2, valeur);
    return r;
}

bool ConstanteExiste(IConstantes& c, const std::string& nom) {
    WordBool existe = WB_FALSE;
    OleCheck(c.Existe(nom, &existe));
    return existe != 0;
}

// The unit is set by index, so the constant is added first and then found again by its name. The
// name must therefore be free beforehand, which the caller's search ensures.
void Ajoute(IConstantes& c, const std::string& nom, double valeur, const std::string& unite) {
    OleCheck(c.AjouteConstante(nom, valeur));
    int32_t index = -1;
    OleCheck(c.IndexConstante(nom, &index));
    OleCheck(c.Set_Unite(index, unite));
}

} // namespace

std::string ValeurAvecUniteEnTexte(IEdition& edition, const std::string& idfUnite, bool hybride, double valeur) {
    std::string r;
    OleCheck(Unites(edition)->FormatValeur(valeur, idfUnite, ToWordBool(hybride), &r));
    return r;
}

std::string ValeurAvecUniteEnTexteEx(IEdition& edition, const std::string& idfUnite, bool hybride,
                                     int32_t precision, bool zero, double valeur) {
    std::string r;
    OleCheck(Unites(edition)->FormatValeurEx(valeur, idfUnite, precision, ToWordBool(hybride), ToWordBool(zero), &r));
    return r;
}

void ValeurEtUniteEnTexte(IEdition& edition, const std::string& idfUnite, std::string& texteValeur,
                          std::string& texteUnite, bool hybride, double valeur) {
    OleCheck(Unites(edition)->FormatValeurIDF(valeur, idfUnite, &texteValeur, &texteUnite, ToWordBool(hybride), -1,
                                              WB_FALSE));
}

int32_t ProposeAjoutConstantes(IEdition& edition, const std::string& titre, const std::string& nom,
                               const std::string& uniteValeur, const std::string& remplacement,
                               const std::string& uniteIncertitude, double incertitude,
                               const std::string& nomIncertitude, double valeur) {
    const std::string laValeur = i18n::_("La valeur de %s est de : ");
    const std::string texteValeur = ValeurAvecUniteEnTexte(edition, uniteValeur, true, valeur);
    // A replacement message takes the place of both the title and the "value of" sentence. The
    // formatted value follows it directly, so the message has to bring its own trailing space or
    // colon.
    std::string texte =
        remplacement.empty() ? titre + "\r\n" + Remplace(laValeur, nom) + texteValeur : remplacement + texteValeur;
    // This one flag governs the question, the name search and the addition, which keeps the three
    // in agreement. The uncertainty is left out if its name is "¤" or its value is exactly -1.
    const bool avecIncertitude = nomIncertitude != "¤" && incertitude != -1;
    if (avecIncertitude)
        texte += "\r\n" + Remplace(laValeur, nomIncertitude) +
                 ValeurAvecUniteEnTexte(edition, uniteIncertitude, true, incertitude) + "\r\n" +
                 i18n::_("Voulez-vous ajouter ces valeurs à la liste des constantes ?");
    else
        texte += "\r\n" + i18n::_("Voulez-vous ajouter cette valeur à la liste des constantes ?");

    int32_t reponse = 0, reserve = 0;
    WordBool accepte = WB_FALSE;
    std::string saisie;
    OleCheck(edition.QuestionReponse(0, DialogueConfirmation, BoutonsOuiNon, texte, &reponse, &accepte, &saisie,
                                     &reserve));
    // An answer other than Yes is returned as it is, before the constants are even fetched.
    if (reponse != ReponseOui) return reponse;

    ComPtr<IConstantes> constantes;
    OleCheck(edition.Constantes(constantes.Put()));
    if (!constantes) throw EOleSysError(i18n::_("Opération impossible à effectuer"), CODE_ERREUR);
    // Value and uncertainty share one number so that they can be recognised as a pair. If R_1 and
    // dR_2 already exist, k=1 fails on R, k=2 fails on dR, and the pair becomes R_3 and dR_3.
    int k = 1;
    while (ConstanteExiste(*constantes, nom + "_" + std::to_string(k)) ||
           (avecIncertitude && ConstanteExiste(*constantes, nomIncertitude + "_" + std::to_string(k))))
        ++k;
    Ajoute(*constantes, nom + "_" + std::to_string(k), valeur, uniteValeur);
    if (avecIncertitude) Ajoute(*constantes, nomIncertitude + "_" + std::to_string(k), incertitude, uniteIncertitude);
    // Comes after the additions, so it is not reached when one of them throws.
    OleCheck(edition.Avertir(0, 0, std::string(), 39));
    return reponse;
}

// The first value goes to the last parameter and the second to the uncertainty's. An empty nom2
// becomes "¤", which leaves the second value out. With an empty message the proposal falls back on
// its standard sentence, under an empty title.
int32_t ProposeAjoutConstantesEx(IEdition& edition, const std::string& message, const std::string& nom1,
                                 double valeur1, const std::string& unite1, const std::string& nom2,
                                 double valeur2, const std::string& unite2) {
    return ProposeAjoutConstantes(edition, std::string(), nom1, unite1, message, unite2, valeur2,
                                  nom2.empty() ? std::string("¤") : nom2, valeur1);
}
