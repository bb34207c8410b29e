// Test bench of the Q7 card object: the card built over the simulated box of BancQ7, with the event
// sink and the bound arrays of BancCarte.
#pragma once

#include "drivers/usb/acquisition_q7.h"
#include "drivers/usb/carte_q7.h"
#include "banc_carte.h"
#include "q7_banc.h"

class BancCarteQ7 : public BancQ7, protected BancCarte<TCarte_Q7, TAcquisition_Q7, VOIE_SORTIE_0> {
protected:
    void SetUp() override {
        BancQ7::SetUp();
        boite->Sources = {TSourceSignal::FaitContinu(0), TSourceSignal::FaitContinu(0),
                          TSourceSignal::FaitContinu(0), TSourceSignal::FaitContinu(0)};
        Creer();
    }
    void TearDown() override {
        Liberer();
        EtatCarteQ7() = TEtatCarteQ7{};
        DefinirDialoguesQ7({});
        DefinirDossierProgrammeQ7("");
        PiroxSetMarqueurHook(nullptr);
        gEchapEnfonce = false;
        BancQ7::TearDown();
    }

    void Creer() {
        Liberer();
        EtatCarteQ7() = TEtatCarteQ7{};
        EtatMoteurQ7() = TEtatMoteurQ7{};
        BancCarte::Creer();
    }
    // Plugs a box of that model and builds a new card over it, found present.
    void BrancherCarte(const TModeleQ7Simule& modele, bool q7b = false) {
        Liberer();
        Brancher(modele);
        boite->Sources = {TSourceSignal::FaitContinu(0), TSourceSignal::FaitContinu(0),
                          TSourceSignal::FaitContinu(0), TSourceSignal::FaitContinu(0)};
        EtatLiaisonQ7().ModeQ7B = q7b;
        Creer();
        OleCheck(carte->Mode_Q7B(ToWordBool(q7b)));
    }
};
