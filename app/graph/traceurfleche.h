// The arrow and line tool: draws, selects, drags, recolours and deletes the arrows and straight
// lines of a graph (document elements in curve units), shows a line's equation and adds its slope and
// intercept to the constants.
#pragma once

#include "app/graph/outilselement.h"
#include "shared/commentaires.h"
#include "shared/guid.h"

#include <string>

class QAction;
class QPainter;

class TTraceurFleche : public TOutilsElement {
public:
    explicit TTraceurFleche(TFeuilleGraphique* f);

    bool DoubleClick(int X, int Y) override;
    void GestionOnPopup() override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    // Layer 1 cleared, every element of this graph drawn, then the selection's handles.
    void TraceLesFleches();
    void TracerUneFleche(IFleche* aFleche);
    void TraceSelection() override;
    void TraceElements() override { TraceLesFleches(); }
    bool TraceElementSelectionne(bool AvecDeselection) override { return TracerFlecheSelectionne(AvecDeselection); }
    void CalculCoordonneFleche(double aX1, double aY1, double aX2, double aY2, int& aX1p, int& aY1p, int& aX2p,
                               int& aY2p) const;
    // Index in the document's list of the element nearest to the pixel (within 20 pixels), or -1.
    int NumeroFleche(int X, int Y, const TGUID& aIDFGraphique) const;
    TGUID IDFFleche(int X, int Y, const TGUID& aIDFGraphique) const;
    // Selects the element under the pixel: -1 none, 0 its body, 1 its first end, 2 its second end.
    int AutourPoint(int X, int Y, const TGUID& aIDF);
    ComPtr<IFleche> FlecheSelectionne() const;
    bool TracerFlecheSelectionne(bool AvecDeselection);
    void SupprimerFleche();
    void DeuxPointes(bool aEtat);
    void ModifCouleur();
    void AjoutConstante();
    // The caption of the line menu's "Equation" for the selected line (empty without one).
    std::string TexteEquation() const;

    bool ModeDroite() const { return fModeDroite; }
    void SetModeDroite(bool v);
    const TGUID& Selection() const { return IDFFlecheSelectionnee; }
    void SetSelection(const TGUID& g) { IDFFlecheSelectionnee = g; }

    // The frame's menus of the two modes and the items whose state the tool sets.
    QMenu* MenuFleche = nullptr;
    QMenu* MenuDroite = nullptr;
    QAction *ItemCouleurFleche = nullptr, *ItemUnePointe = nullptr, *ItemDeuxPointes = nullptr,
            *ItemSupprimerFleche = nullptr;
    QAction *ItemCouleurDroite = nullptr, *ItemEquation = nullptr, *ItemAjoutConstante = nullptr,
            *ItemSupprimerDroite = nullptr;

    int X1DebutEdition = 0, Y1DebutEdition = 0, X2DebutEdition = 0, Y2DebutEdition = 0;
    TGUID IDFFlecheSelectionnee{};
    int fNumeroPointEdition = -1;

protected:
    TGUID& IDFSelection() override { return IDFFlecheSelectionnee; }
    // The body or an end of an element.
    bool Touche(int X, int Y) override;
    void GlisseSelection(int X, int Y) override { Glisse(X, Y); }

private:
    // Moves the dragged part of the selected element for the mouse at that pixel.
    void Glisse(int X, int Y);
    void MemoriseDebut(int X, int Y);
    void DessineFleche(QPainter& p, IFleche* aFleche);
    bool fModeDroite = false;
};
