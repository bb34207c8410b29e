// The point cursor: marks the curve point nearest to the mouse with its values, and lets the user
// drag it vertically to change the value the display shows (snapping to 0 near the zero line).
#pragma once

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/outilsdebase.h"
#include "shared/courbes.h"
#include "shared/guid.h"

#include <functional>

class TMonHint;

class TPointeur : public TOutilsDeBase {
public:
    explicit TPointeur(TFeuilleGraphique* f);

    bool GetWhellOK() override { return !FPremierPointOk; }
    void SetActif(bool Value) override;
    void ChangementWin() override;
    void GestionOnPopup() override {}
    void Init() override;
    void SourisUp(Qt::MouseButton Button, int X, int Y) override;
    void SourisMove(int X, int Y) override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    // Writes the dragged value into the point grabbed at the press.
    void Applique(bool aOrdonneeSecondaireActive);
    void trace(int X, int Y);

    bool PremierPointOk() const { return FPremierPointOk; }
    ComPtr<ICourbe2D> CourbeLiee() const;
    const TGUID& CourbeLieeGuid() const { return fCourbeLiee; }
    void SetCourbeLieeGuid(const TGUID& g);
    int PointEnCours() const { return fPointEnCours; }

    // Run each time a pointer tool becomes active (the synthesis windows stop their sequence).
    static void InstalleSurActivation(std::function<void()> f);

    int Y2 = 0;
    bool Y2Zero = false;
    int x1ok = -1, y1ok = 0;
    double x1okreel = 0, y1okreel = 0;
    int fPointEnCours = -1;
    bool fOrdonneePrincipale = true;
    TMonHint* HintX = nullptr;
    TMonHint* HintY = nullptr;

private:
    // Nearest point by abscissa (10 pixels at most) at the pointer.
    bool ChercherPoint(int X, int Y);
    // The variable the display of the linked curve shows as ordinate (as abscissa with false).
    ComPtr<ICourbe1D> VariableAffichee(bool ordonnee) const;
    TGUID fCourbeLiee{};
    bool FPremierPointOk = false;
    TOrdreAbscisses FOrdre;
};
