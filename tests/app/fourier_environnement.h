// Environment of the Fourier window tests: the processing windows' environment, the frequency and
// time units, and the configuration layers in a folder of the test's own (advanced Fourier controls
// and the synthesis keys as the test sets them).
#pragma once

#include "../chemins_construction.h"
#include "app/processing/fichefft.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurations.h"
#include "tests/app/traitement_environnement.h"
#include "tests/unites_essai.h"
#include "tests/core/demarrage_processus.h"

#include <filesystem>
#include <string>

class EnvironnementFourier : public EnvironnementTraitement {
protected:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        AjouteUnitesUtilisateur(*unites, {{IDFUniteFrequence, "Hz"}, {IDFUniteTemps, "s"}, {IDFUniteVolt, "V"}});
        Configure(true);
        // Results are placed on the graphs shown.
        Graphe = Frame();
        OleCheck(affichages->ActiveGraphique(TFctGuid::StringToGuidSecurise(Graphe->Get_IDF())));
    }
    void TearDown() override {
        EnvironnementTraitement::TearDown();
        LibereConfigurations();
    }
    // The configuration with or without the advanced Fourier controls.
    void Configure(bool avance) {
        LibereConfigurations();
        TLigneCommande ligne;
        TEnvironnement env;
        env.Home = dossier.Chemin();
        env.XdgConfigHome = dossier / "config";
        env.XdgDataHome = dossier / "data";
        env.TmpDir = dossier.Chemin();
        const TNomsProcessus n = TNomsProcessus::Forme(std::string(CheminConstruction()) + "/bin/pirox", ligne, env);
        std::filesystem::create_directories(n.RepertoireOptions);
        InitialiseConfigurations(n);
        Configuration_Fonction_Reseau()->SetValue(Fct_FFT_Avancee, avance);
    }
    static std::pair<int32_t, int32_t> SelectionDe(const ComPtr<ICourbe2D>& c) {
        int32_t a = 0, b = 0;
        OleCheck(c->Get_DebutSelection(&a));
        OleCheck(c->Get_FinSelection(&b));
        return {a, b};
    }
    bool Place(const ComPtr<ICourbe2D>& c) {
        ComPtr<IAffichage> a;
        return affichages->Get_AffichageCourbe(Idf(c), 0, a.Put()) == S_OK && a;
    }
    TDossierTemporaire dossier;
    TFrameGraphique2D* Graphe = nullptr;
};
