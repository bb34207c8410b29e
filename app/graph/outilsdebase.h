// Base of the graph tools (activation, cursor, popup, mouse protocol), the cursor stack of a graph,
// the line drawing helpers and the graph copy tool.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPen>
#include <QRegion>
#include <cstdint>
#include <vector>

class QMenu;
class QPainter;
class QWidget;
class TFeuilleGraphique;
class TEnsembleAdaptation;
class TEnsembleFlicker;

enum TCurseurPirox {
    CuFleche,
    CuTangente,
    CuMethodeTangente,
    CuLoupe,
    CuReticule,
    CuPointeur,
    CuFLECHES,
    CuOrigine,
    CuEtalon,
    CuSelectionPoints,
    CuSelectionObjet,
    CuSelectionOrigineRelative,
    CuSelection
};

// Stack of screen cursor numbers (0 the default arrow, 1 to 13 the graph cursors).
class TGestionCurseur {
public:
    explicit TGestionCurseur(int16_t aPremierCurseur) { Appliquebis(aPremierCurseur); }
    int16_t Appliquebis(int16_t aCurseur);
    int16_t Applique(TCurseurPirox aCurseur) { return Appliquebis(static_cast<int16_t>(aCurseur + 1)); }
    int16_t AncienCurseur();
    void CurseurDefaut(int16_t aCurseur);
    const std::vector<int16_t>& ListeIndice() const { return FListe; }
    // The screen cursor of a number.
    static QCursor Curseur(int16_t numero);

private:
    std::vector<int16_t> FListe;
};

class TOutilsDeBase {
public:
    explicit TOutilsDeBase(TFeuilleGraphique* aFeuilleGraphique);
    virtual ~TOutilsDeBase() = default;
    TOutilsDeBase(const TOutilsDeBase&) = delete;
    TOutilsDeBase& operator=(const TOutilsDeBase&) = delete;

    virtual bool GetWhellOK() { return FWhellOK; }
    virtual void SetActif(bool Value);
    virtual void ChangementWin() {}
    virtual bool DoubleClick(int, int) { return false; }
    virtual void GestionOnPopup() {}
    virtual void Execute(bool Etat);
    virtual void Init() {}
    virtual void SourisUp(Qt::MouseButton, int, int) {}
    virtual void SourisMove(int X, int Y) {
        MemX = X;
        MemY = Y;
    }
    virtual void SourisDown(Qt::MouseButton, int, int) {}
    void Retrace() { SourisMove(MemX, MemY); }

    bool Actif() const { return FActif; }
    bool ActifActuellement() const { return FActif; }
    bool DeplacementOK() const { return FDeplacementOK; }
    bool WhellOK() { return GetWhellOK(); }
    TCurseurPirox Curseur() const { return FCuseurSpecialise; }
    // The tool's own menu (one of the graph frame's), shown while it is active.
    QMenu* PopupSpecialise() const { return FPopupSpecialise; }
    void SetPopupSpecialise(QMenu* m) { FPopupSpecialise = m; }
    QWidget* Win() const;
    TEnsembleAdaptation* Adaptation() const;
    TEnsembleFlicker* Flicker() const;
    // Default layer and screen of the centre pane; nullptr before the panes are given.
    QImage* GetCanvasCentre() const;
    // The default layer for a drawing that stays inside zone.
    QImage* GetCanvasCentre(const QRegion& zone) const;
    QImage* GetCanvasDirectCentre() const;

protected:
    bool FDeplacementOK = true;
    bool FWhellOK = true;
    TCurseurPirox FCuseurSpecialise = CuFleche;
    QMenu* FPopupSpecialise = nullptr;
    bool FActif = false;
    TFeuilleGraphique* FFeuilleGraphique;
    int MemX = 0, MemY = 0;
};

// Line drawing shared by the tools.
class TFctGraphique {
public:
    // aStyle 0 dotted, 1 dashed, 2 plain; any other raises "Erreur dans TFctGraphique.Ligne : 1".
    static void Ligne(QPainter& aCanvas, int aX1, int aY1, int aX2, int aY2, const QColor& aCouleur,
                      int aEpaisseur, int aStyle);
    static void LigneSTD(QPainter& aCanvas, int aX1, int aY1, int aX2, int aY2, const QColor& aCouleur,
                         int aEpaisseur, Qt::PenStyle aStyle);
    static void PrepareStylo(QPainter& aCanvas, const QColor& aCouleur, int aEpaisseur);
    // The pixels a line from (x1, y1) to (x2, y2) may touch, with a margin for the pen.
    static QRect ZoneLigne(int x1, int y1, int x2, int y2, int marge = 2);
};

// Copies the whole graph, or a rectangle dragged on it, to the clipboard.
class TCopieGraphique : public TOutilsDeBase {
public:
    explicit TCopieGraphique(TFeuilleGraphique* f);
    bool GetWhellOK() override { return !FPremierPointOk; }
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;
    void SourisMove(int X, int Y) override;
    void SourisUp(Qt::MouseButton Button, int X, int Y) override;
    void Applique();
    void CopierLaFenetreEntiere() { CopieGraphique(true); }
    void CopieGraphique(bool Totalite);
    // The picture of the area (whole graph, or the rectangle between the two corners).
    QImage GetImageFiche(QPoint P1, QPoint P2, bool Totalite);
    bool PremierPointOk() const { return FPremierPointOk; }
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

private:
    void trace();
    bool FPremierPointOk = false;
    QImage FBitmapRose;
};
