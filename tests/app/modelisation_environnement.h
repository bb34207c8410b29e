// The processing windows' environment with the fitting models allowed, the model choice window
// answered with the model the test names.
#pragma once

#include "app/processing/fichemodelisation.h"
#include "app/processing/modelisationchoix.h"
#include "app/processing/modelisationdonnees.h"
#include "tests/app/traitement_environnement.h"

class EnvironnementModelisation : public EnvironnementTraitement {
protected:
    void SetUp() override {
        EnvironnementTraitement::SetUp();
        InitModelesAutorises(true, false, false);
        TFicheSelectionModele::InstalleRepondeur([this](TFicheSelectionModele& d) {
            for (TFrameChoixModele* c : d.Choix)
                if (c->Fit == choix) c->BoutonChoix->click();
        });
    }
    void TearDown() override {
        TFicheSelectionModele::InstalleRepondeur({});
        InitModelesAutorises(false, false, false);
        EnvironnementTraitement::TearDown();
    }
    // The model chosen through the window's model button.
    void Choisit(TFicheModelisation* f, int modele) {
        choix = modele;
        f->bsSkinButtonNomModele->click();
    }
    int choix = 0;
};
