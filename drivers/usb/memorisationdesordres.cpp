/*
 * Records each configuration order in two parallel lists, letter and value at the same index, then
 * sends it through fQ7 and waits for its answer. ExecuteLesOrdres sends a whole register this way.
 */
#include "drivers/usb/memorisationdesordres.h"

#include "drivers/usb/q7.h"

bool TMemorisationDesOrdres::ExecuteOrdre(char lettre, const std::string& valeur) {
    std::string cle(1, lettre);
    bool connu = false;
    // The value is recorded before sending, so Valeur returns it even when the order then fails.
    for (size_t i = 0; i < ListeCommande.size(); ++i)
        if (ListeCommande[i] == cle) {
            ListeValeur[i] = valeur;
            connu = true;
        }
    if (!connu) {
        ListeCommande.push_back(cle);
        ListeValeur.push_back(valeur);
    }
    if (lettre == 'R') {
        // Sent in two echoed parts: the letter, then its value once the box answered ":".
        fQ7->EcritureAvecSynchronisation("R", Q7_ATTENTE);
        if (!fQ7->Synchronisation(":", Q7_ATTENTE)) return false;
        fQ7->EcritureAvecSynchronisation(valeur, Q7_ATTENTE);
        return fQ7->Synchronisation("@\n\r", Q7_ATTENTE);
    }
    // The sizes equal the value lengths ConstruireRegistre builds: four hex digits for N, P and O,
    // and five two-digit codes, so 10, for V.
    int taille = 0;
    switch (lettre) {
    case 'N':
    case 'P':
    case 'O': taille = 4; break;
    case 'V': taille = 10; break;
    default: taille = 0; break;
    }
    bool ok = false;
    std::string reponse;
    fQ7->SynchoAvecReponse(ok, cle + valeur, reponse, Q7_ATTENTE, taille);
    return ok;
}

bool TMemorisationDesOrdres::ExecuteLesOrdres(const TRegistreQ7& r) {
    bool ok = ExecuteOrdre('N', r.CommandeNe);
    // The call stands left of &&, so it runs even after an earlier failure.
    ok = ExecuteOrdre('V', r.CommandeOrdreVoie) && ok;
    ok = ExecuteOrdre('P', r.CommandeTiming) && ok;
    ok = ExecuteOrdre('R', r.CommandeTimingSkip) && ok;
    ok = ExecuteOrdre('E', r.CommandeSynchro) && ok;
    ok = ExecuteOrdre('O', r.CommandePretrig) && ok;
    return ok;
}

void TMemorisationDesOrdres::RAZ() {
    ListeCommande.clear();
    ListeValeur.clear();
}

std::string TMemorisationDesOrdres::Valeur(char lettre) const {
    for (size_t i = 0; i < ListeCommande.size(); ++i)
        if (ListeCommande[i] == std::string(1, lettre)) return ListeValeur[i];
    return {};
}
