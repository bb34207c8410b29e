// The graph tool "Pointeur": while it is on, the point nearest to the mouse is found; pressing the
// left button on it and dragging vertically changes its ordinate in the document on release
// (snapping to 0 near the zero line).
#pragma once

#include "app/graph/outilsdebase.h"
#include "shared/guid.h"

#include <functional>

class TPointeur : public TOutilsDeBase {
public:
    explicit TPointeur(TFeuilleGraphique* f);

    bool GetWhellOK() override { return !FPremierPointOk; }
    void SetActif(bool Value) override;
    void Init() override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;
    void SourisMove(int X, int Y) override;
    void SourisUp(Qt::MouseButton Button, int X, int Y) override;
    // Writes the dragged value into the document.
    void Applique();

    bool PremierPointOk() const { return FPremierPointOk; }
    const TGUID& CourbeLiee() const { return fCourbeLiee; }
    int PointEnCours() const { return fPointEnCours; }

    // Run each time a pointer tool becomes active (the synthesis windows stop their sequence).
    static void InstalleSurActivation(std::function<void()> f);

private:
    bool TrouvePoint(int X, int Y);

    TGUID fCourbeLiee{};
    bool FPremierPointOk = false;
    int Y2 = 0;
    bool Y2Zero = false;
    int x1ok = -1, y1ok = 0;
    double x1okreel = 0, y1okreel = 0;
    int fPointEnCours = -1;
    bool fOrdonneePrincipale = true;
};
