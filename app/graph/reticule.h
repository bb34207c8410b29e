// The cross-hair: dotted lines through the mouse (or through the point of a linked curve under the
// mouse's column) and three labels with the abscissa and both ordinates, absolute or relative to an
// origin the user chooses, and frozen on request.
#pragma once

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/outilsdebase.h"
#include "shared/courbes.h"
#include "shared/guid.h"

class QAction;
class QMenu;
class TMonHint;

class TReticule : public TOutilsDeBase {
public:
    explicit TReticule(TFeuilleGraphique* f);

    void SetActif(bool Value) override;
    void ChangementWin() override;
    bool DoubleClick(int X, int Y) override;
    void GestionOnPopup() override;
    void Init() override;
    void SourisMove(int X, int Y) override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    // True values (relative to the origin in relative mode) and as the grid shows them.
    double ValeurXVraie() const;
    double ValeurYVraie() const;
    double ValeurY2Vraie() const;
    double ValeurXAffiche() const;
    double ValeurYAffiche() const;
    double ValeurY2Affiche() const;

    void Trace(int X, int Y);
    void ModeLibre() { SetCourbeLiee(nullptr); }
    void LieCourbe(ICourbe2D* aC2D);
    void ChangementOrigine() { SetRelatif(!FRelatif); }
    void OrigineAbsolue() { SetRelatif(false); }
    void OrigineRelatif() { SetRelatif(true); }
    void ChangementFixe() { fixe = !fixe; }
    // A curve item of the "Lié à la courbe ..." submenu.
    void GererReticuleLie(QAction* Sender);

    ComPtr<ICourbe2D> CourbeLiee() const;
    const TGUID& CourbeLieeGuid() const { return fCourbeLiee; }
    void SetCourbeLiee(ICourbe2D* c);
    bool Relatif() const { return FRelatif; }
    void SetRelatif(bool v);
    void SetPosX(int X);
    void SetPosY(int Y);

    int XMemorise = 0, YMemorise = 0;
    bool fixe = false;
    bool PopupVisible = false;
    double FPosYReel = 0, FPosYSecondaireReel = 0, FPosXreel = 0;
    double FPosYRelatif = 0, FPosYSecondaireRelatif = 0, FPosXRelatif = 0;
    int PosXSurFlicker = 0, PosYSurFlicker = 0;
    TMonHint* HintX = nullptr;
    TMonHint* HintY = nullptr;
    TMonHint* HintYSecondaire = nullptr;
    // Items of the tool's menu that its opening changes.
    QAction* ItemNouvelleOrigine = nullptr;
    QMenu* MenuLieUneCourbe = nullptr;
    QAction* ItemLibre = nullptr;

private:
    TOrdreAbscisses FOrdre;
    TGUID fCourbeLiee{};
    bool FRelatif = false;
};
