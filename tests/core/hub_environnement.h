// A program run in the build tree with the fixture libraries recording their calls in a journal.
#pragma once

#include "core/program/cartes.h"
#include "core/program/gestionmanager.h"
#include "tests/core/config_environnement.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

class EnvironnementHub : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        journal_ = Chemin("journal.txt");
        setenv("PIROX_JOURNAL_FIXTURES", journal_.c_str(), 1);
    }
    void TearDown() override {
        hub_.reset();
        unsetenv("PIROX_JOURNAL_FIXTURES");
        EnvironnementConfig::TearDown();
    }

    // Layers of the edition, with the local layer naming the fixture libraries.
    void Configure(const std::string& edition = std::string(), bool traitementFixture = true) {
        LibereConfigurations();
        ChargeConfigurations(
            [&](TConfiguration_Fonction_Local& l) {
                l.SetValue(FctL_DLL_Q7, Fixture("libfixture_KaltoQ7.so"));
                l.SetValue(FctL_DLL_PCI, Fixture("libfixture_KaltoPCI.so"));
                if (traitementFixture) l.SetValue(FctL_DLL_Traitement, Fixture("libfixture_Dorvane.so"));
                l.SetValue(FctL_DLL_Acquisition, Fixture("libfixture_Surnevo.so"));
            },
            edition);
    }

    // Journal lines since the last call.
    std::vector<std::string> Journal() {
        std::vector<std::string> lignes;
        std::ifstream f(journal_);
        std::string l;
        while (std::getline(f, l))
            lignes.push_back(l);
        f.close();
        std::ofstream(journal_, std::ios::trunc);
        return lignes;
    }

    std::string journal_;
    std::unique_ptr<TGestionManager> hub_;
};
