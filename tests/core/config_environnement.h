// Names of a program run in the build tree (shipped declaration files, real libraries) whose
// written options go to a temporary folder.
#pragma once

#include "../chemins_construction.h"
#include "core/program/configurations.h"
#include "tests/core/config_dossier.h"

#include <filesystem>
#include <functional>

class EnvironnementConfig : public DossierTemporaire {
protected:
    TNomsProcessus Noms(const std::string& edition = std::string()) const {
        TLigneCommande ligne;
        ligne.NomFNL = edition;
        TEnvironnement env;
        env.Home = dossier_.string();
        env.XdgConfigHome = (dossier_ / "config").string();
        env.XdgDataHome = (dossier_ / "data").string();
        env.TmpDir = dossier_.string();
        return TNomsProcessus::Forme(std::string(CheminConstruction()) + "/bin/pirox", ligne, env);
    }
    static std::string Fixture(const std::string& nom) {
        return std::string(CheminConstruction()) + "/tests/fixtures/core/" + nom;
    }
    // The options folder made, the computer's own settings given by `reglages` (when any), then the
    // configurations loaded.
    TNomsProcessus ChargeConfigurations(const std::function<void(TConfiguration_Fonction_Local&)>& reglages = {},
                                        const std::string& edition = std::string()) {
        const TNomsProcessus n = Noms(edition);
        std::filesystem::create_directories(n.RepertoireOptions);
        if (reglages) {
            TConfiguration_Fonction_Local l(n.NomBase, n.FichierChr, FichierDeclarations(n, ".cfl"));
            reglages(l);
        }
        InitialiseConfigurations(n);
        return n;
    }
    void TearDown() override {
        LibereConfigurations();
        DossierTemporaire::TearDown();
    }
};
