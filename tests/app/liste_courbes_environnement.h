// The main window's curve list over a test environment: made at set-up and registered as the main
// list, gone at tear-down; sized and shown, and the point of a row of one of its zones.
#pragma once

#include "app/graph/imageflicker.h"
#include "app/main/framelistecourbes.h"
#include "app/main/listedetailcourbe.h"

#include <QPoint>

#include <memory>

template <class Environnement> class EnvironnementListeCourbes : public Environnement {
protected:
    void SetUp() override {
        Environnement::SetUp();
        frame = std::make_unique<TFrameListeCourbes>();
        TFrameListeCourbes::SetPrincipale(frame.get());
        liste = frame->fListeDetailCourbe.get();
    }
    void TearDown() override {
        TFrameListeCourbes::SetPrincipale(nullptr);
        frame.reset();
        Environnement::TearDown();
    }
    void Taille(int h, int l = 250) {
        frame->resize(l, h);
        frame->show();
        frame->ImageFlicker1->resize(l, h);
        liste->Resize();
    }
    // A point on row r (from the top of the zone's page) of a zone, on the item's name.
    QPoint Ligne(TTypeGestion t, int r) const {
        const TInfoGestion& g = liste->InfoGestion(t);
        return {20, g.PositionY + g.HauteurTitre + r * g.HauteurLigne + 1};
    }

    std::unique_ptr<TFrameListeCourbes> frame;
    TListeDetailCourbe* liste = nullptr;
};
