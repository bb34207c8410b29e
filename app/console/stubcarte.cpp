/*
 * Passes hand-made sensor frames to the box's console link and cuts one slot's data out of the
 * answer; calls that reach the box go through Lien, which raises when no link is set.
 */
#include "app/console/stubcarte.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "shared/consoleq7.h"

#include <array>

using i18n::_;

IConsoleQ7& TStubCarte::Lien() const {
    if (!fQ7) LeveErreurNiveau2(_("La console n'est plus reliée au boîtier"));
    return *fQ7;
}

std::string TStubCarte::CommunicationCapteur(const std::string& ordre, const std::string& donnees) {
    std::string r;
    OleCheck(Lien().CommunicationCapteur(ordre, donnees, &r));
    return r;
}

std::string TStubCarte::ExtraireReponse(const std::string& reponse) {
    std::array<std::string, 4> donnees;
    // Data starts at character 16, one byte per slot in turn: "00010000", 8 more characters, then
    // "AABBCCDD" gives "BB", slot 1 being the one that answered.
    for (size_t g = 16; g + 8 <= reponse.size(); g += 8)
        for (size_t s = 0; s < 4; ++s)
            donnees[s] += reponse.substr(g + 2 * s, 2);
    std::string r;
    for (size_t s = 0; s < 4; ++s) {
        const std::string statut = reponse.size() >= 2 * s + 2 ? reponse.substr(2 * s, 2) : std::string("00");
        if (statut != "00") r = donnees[s];
    }
    return r;
}

bool TStubCarte::present() {
    WordBool p = WB_FALSE;
    OleCheck(Lien().Present(&p));
    return p != 0;
}

void TStubCarte::reset() {
    OleCheck(Lien().ResetLiaison());
}
