// The zoom tool: a rectangle dragged on the plotting pane becomes the graph's ranges; each zoom
// first remembers the ranges, so that "Loupe -" goes back one zoom at a time.
#pragma once

#include "app/graph/feuillegraphique.h"
#include "app/graph/outilsdebase.h"

#include <QImage>

class TLoupe : public TOutilsDeBase {
public:
    explicit TLoupe(TFeuilleGraphique* f);

    bool GetWhellOK() override { return !FPremierPointOk; }
    void GestionOnPopup() override;
    void SourisUp(Qt::MouseButton Button, int X, int Y) override;
    void SourisMove(int X, int Y) override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    // The rectangle's ranges become the graph's (the current ones remembered first).
    void Applique(bool aOrdonneeSecondaireActive);
    // Back to the ranges before the last zoom; nothing when none is remembered.
    void LoupeMoins(bool aOrdonneeSecondaireActive);
    bool LoupeMoinsDispo() const { return MemorisationLoupe.loupeMoinsDispo(); }
    void Vider() { MemorisationLoupe.Clear(); }
    // An acquisition runs: the rectangle is drawn in XOR on the screen.
    static bool ModeFast();
    bool PremierPointOk() const { return FPremierPointOk; }

    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int X1Prec = -1, Y1Prec = 0, X2Prec = 0, Y2Prec = 0;
    TMemorisationLoupe MemorisationLoupe;
    bool DebutEnFast = false;
    // "Annuler dernière loupe" of the tool's menu, enabled at its opening.
    QAction* ItemLoupeMoins = nullptr;

private:
    void trace();
    bool FPremierPointOk = false;
    QImage FBitmapBleu;
};
