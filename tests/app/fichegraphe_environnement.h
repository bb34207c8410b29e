// A graph window of the work plan, shown at 600 x 400, its graph the only one the displays know.
#pragma once

#include "app/main/fichegraphique.h"
#include "tests/app/graph_environnement.h"

#include <memory>

class EnvironnementFicheGraphique : public EnvironnementGraphe {
protected:
    void SetUp() override {
        EnvironnementGraphe::SetUp();
        fiche = std::make_unique<TFicheGraphique>();
        fiche->resize(600, 400);
        fiche->show();
        frame = fiche->FrameGraphique2D1;
        frame->Resize();
        OleCheck(affichages->Set_ListeGraphiques(frame->Get_IDF() + "\r\n"));
    }
    void TearDown() override {
        fiche.reset();
        EnvironnementGraphe::TearDown();
    }

    std::unique_ptr<TFicheGraphique> fiche;
    TFrameGraphique2D* frame = nullptr;
};
