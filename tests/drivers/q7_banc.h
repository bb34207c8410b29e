// Test bench of the Q7 driver: a simulated box plugged below the link, the simulated clock
// installed in the driver, and a deadline on every wait so that nothing can hang.
#pragma once

#include "drivers/usb/horlogeq7.h"
#include "drivers/usb/liaisonftdi.h"
#include "drivers/usb/moteurkaltoq7.h"
#include "drivers/usb/q7.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "sim/boitierq7simule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BancQ7 : public ::testing::Test {
protected:
    // Far beyond any sound exchange (the longest is an echo time-out of 100 s).
    static constexpr uint64_t kEcheanceMs = 20 * 60 * 1000;

    void SetUp() override { Brancher(TModeleQ7Simule::ParDefaut()); }

    void TearDown() override {
        LibererFTDI();
        DefinirFabriqueFTDI(nullptr);
        DefinirHorlogeQ7(nullptr);
        DefinirEcheanceAcquisition(0);
        DefinirBorneCommandes(0);
        DefinirBoitierMuet(false);
        PiroxSetEscapeHook(nullptr);
        EtatLiaisonQ7().ModeQ7B = false;
        EtatLiaisonQ7().TypeCarteQ7.clear();
        EtatMoteurQ7() = TEtatMoteurQ7{};
    }

    // Plugs a box of that model (the previous one, if any, is released first).
    void Brancher(const TModeleQ7Simule& modele) {
        LibererFTDI();
        boite = std::make_shared<TBoitierQ7Simule>(horloge, modele);
        DefinirHorlogeQ7(&horloge);
        DefinirFabriqueFTDI([this] {
            ++chargements;
            return std::shared_ptr<IPeripheriqueFTDI>(boite);
        });
        Echeance(kEcheanceMs);
    }

    void Echeance(uint64_t ms) { DefinirEcheanceAcquisition(TickQ7() + ms); }

    // Journal entries that begin with a prefix.
    std::vector<std::string> JournalDe(const std::string& prefixe) const {
        std::vector<std::string> r;
        for (const std::string& l : boite->Journal())
            if (l.rfind(prefixe, 0) == 0) r.push_back(l);
        return r;
    }

    THorlogeSimulee horloge;
    std::shared_ptr<TBoitierQ7Simule> boite;
    int chargements = 0;
};

// Escape held down while set (the hook is a plain function).
inline bool gEchapEnfonce = false;
inline bool EchapTest() { return gEchapEnfonce; }
