// The acquisition tests' card standing in for the stepper-motor board: the computer's own settings of
// the motor module edition name it as the board's driver, for the real program as for a main window
// made in the test program.
#pragma once

#include "app/main/controleacquisition.h"
#include "app/main/fichemainbase.h"
#include "app/main/questionneur.h"
#include "core/program/cartes.h"
#include "core/program/configurationfonctionlocal.h"
#include "core/program/configurations.h"
#include "core/program/lignecommande.h"
#include "core/program/nomsprocessus.h"
#include "tests/acquisition/fixtures/carte_factice.h"
#include "tests/app/application_test.h"
#include "tests/core/config_environnement.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline const std::string kEditionKordavi = "PiroxKordavi";

// The setting naming the card as the board's driver.
inline void NommeCarteFacticeHOMR(TConfiguration_Fonction_Local& l) {
    l.SetValue(FctL_DLL_HOMR, TVariantConfig(std::string(CHEMIN_CARTE_FACTICE)));
}

// The same setting for the program `programme` run with its home, configuration, data and temporary
// folders under `racine` (as the scripted program runs).
inline void DeclareCarteFacticeHOMR(const std::string& programme, const std::string& racine) {
    TLigneCommande ligne;
    ligne.NomFNL = kEditionKordavi;
    TEnvironnement env;
    env.Home = racine;
    env.XdgConfigHome = racine + "/config";
    env.XdgDataHome = racine + "/data";
    env.TmpDir = racine;
    const TNomsProcessus n = TNomsProcessus::Forme(programme, ligne, env);
    std::filesystem::create_directories(n.RepertoireOptions);
    TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
    NommeCarteFacticeHOMR(l);
}

// The main window of the motor module edition over the card; the questions it asks are answered
// "oui" and their texts kept in `Messages`.
class FicheSurCarteFacticeHOMR : public EnvironnementConfig {
protected:
    void SetUp() override {
        EnvironnementConfig::SetUp();
        AssureApplication();
        ChargeConfigurations(NommeCarteFacticeHOMR, kEditionKordavi);
        TQuestionneur::InstalleRepondeur([this](TTypeDialogue, const std::string& texte, uint32_t) {
            Messages.push_back(texte);
            return reponse::Oui;
        });
        fiche = std::make_unique<TFicheMainBase>();
        controle = fiche->ControleAcquisition();
        ASSERT_NE(controle, nullptr);
        controle->PremierAffichage();
        factice = ComPtr<ICarte>(GetInstanceCarte()).As<ICarteFactice>();
        ASSERT_TRUE(factice);
    }
    void TearDown() override {
        factice = nullptr;
        fiche.reset();
        TQuestionneur::InstalleRepondeur({});
        EnvironnementConfig::TearDown();
    }
    std::unique_ptr<TFicheMainBase> fiche;
    TControleAcquisition* controle = nullptr;
    ComPtr<ICarteFactice> factice;
    std::vector<std::string> Messages;
};
