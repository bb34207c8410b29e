/*
 * Answers the sampling routines' questions by querying a driver's card. Limits and minimum periods
 * are requested from the driver at each call and nothing is cached here; the timing family alone
 * is fixed, at construction. Every driver result except that of the Q7 interface query goes
 * through OleCheck.
 */
#include "core/program/cadencement/cadencementcarte.h"

#include "shared/safecall.h"

TGenreCadencement GenreCadencement(int32_t indexCarte) {
    switch (indexCarte) {
    case 1:
        return TGenreCadencement::PCI;
    case 4:
        return TGenreCadencement::RX4;
    case 5:
    case 7:
        return TGenreCadencement::Q7OuQ7B;
    default:
        return TGenreCadencement::Autre;
    }
}

// Only a reference is kept, so the card must outlive this object; a change of card kind needs a
// new one.
TCadencementCarte::TCadencementCarte(ICarte& carte, int32_t indexCarte)
    : carte_(carte), genre_(GenreCadencement(indexCarte)) {}

int32_t TCadencementCarte::NbPointMaxParVoie() const {
    TInfos infos;
    OleCheck(carte_.Infos(&infos));
    return infos.NbPointMaxParVoie;
}

int32_t TCadencementCarte::NbPointMaxTotal() const {
    TInfos infos;
    OleCheck(carte_.Infos(&infos));
    return infos.NbPointMaxTotal;
}

ComPtr<IAcquisition> TCadencementCarte::Acquisition() const {
    ComPtr<IAcquisition> a;
    OleCheck(carte_.Acquisition(a.Put()));
    // A call that succeeds but returns no object is treated as a failure, since the callers
    // dereference the result at once.
    if (!a) OleCheck(E_POINTER);
    return a;
}

double TCadencementCarte::DureeEchantillonnageMin() const {
    double r = 0;
    OleCheck(Acquisition()->Get_DureeEchantillonnageMin(&r));
    return r;
}

double TCadencementCarte::DureeTeMin(int32_t entrees, int32_t sorties) const {
    double r = 0;
    OleCheck(Acquisition()->DureeTeMin(entrees, sorties, &r));
    return r;
}

std::string TCadencementCarte::DonneTypeCarte() const {
    if (genre_ != TGenreCadencement::Q7OuQ7B) return {};
    void* brut = nullptr;
    // A card without the Q7 interface gives an empty model, not an error.
    if (carte_.QueryInterface(ICarte_Q7::IID, &brut) != S_OK || !brut) return {};
    // Attach takes over the reference obtained by QueryInterface, so it is released once, even if
    // the next call fails.
    auto q7 = ComPtr<ICarte_Q7>::Attach(static_cast<ICarte_Q7*>(brut));
    std::string modele;
    OleCheck(q7->DonneTypeCarte(&modele));
    return modele;
}
