// The comment tool: draws the comments of a graph (texts anchored in curve units, with the values of
// constants written between "#", an optional shaded rectangle or ellipse), selects, drags, deletes
// them and opens their window.
#pragma once

#include "app/graph/outilselement.h"
#include "shared/commentaires.h"
#include "shared/guid.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QPainter;

class TTraceurCommentaire : public TOutilsElement {
public:
    explicit TTraceurCommentaire(TFeuilleGraphique* f);

    bool DoubleClick(int X, int Y) override;
    void GestionOnPopup() override;
    void SourisDown(Qt::MouseButton Button, int X, int Y) override;

    // A comment at the centre of the pane, then its window; cancelled, it is removed.
    void CreerCommentaire();
    void AfficherProprietesCommentaire();
    void SupprimeCommentaire();
    // Layer 2 cleared, every comment of this graph drawn, then the selection's handles.
    void TracerLesCommentaires();
    void TracerUnCommentaire(ICommentaire* aCommentaire);
    void TraceSelection() override;
    void TraceElements() override { TracerLesCommentaires(); }
    bool TraceElementSelectionne(bool AvecDeselection) override {
        return TracerCommentaireSelectionne(AvecDeselection);
    }
    // Selects the last comment of this graph whose box holds the pixel.
    bool SurvoleCommentaire(int aX, int aY);
    ComPtr<ICommentaire> CommentaireSelectionne() const;
    bool TracerCommentaireSelectionne(bool AvecDeselection);
    // The window's preview: the selected comment on the default layer, the pane shown.
    void RafraichirCommentaireSelectionne();
    void ModificationParEdition(int aX, int aY, bool Init);

    // The comment's font at the size that fits the pane (see the point size rule).
    QFont AffecteLaFontSurLeCanvas(ICommentaire* aCommentaire, const QImage& aCanvas) const;
    // The text shown: every "#name#" of a constant (any letter case) replaced by its value and unit.
    static std::string TexteAffiche(const std::string& aTexte);
    // The lines of a text as a list of lines holds them (no last empty line after a final break).
    static std::vector<std::string> Lignes(const std::string& aTexte);
    // The shaded background of a W x H box around (aX, aY) in colour `base`, rectangles or
    // ellipses (type 1) from the border inwards, drawn shape by shape.
    static void TraceFondDirect(QPainter& p, int aX, int aY, int W, int H, int type, uint32_t base);
    // The same background laid from a picture of it kept from an earlier drawing of the same shapes
    // (its tens of shapes drawn once), or drawn directly where a picture can't serve.
    void DessineFond(QPainter& p, int aX, int aY, int W, int H, int type, uint32_t base);

    const TGUID& Selection() const { return IDFCommentaireSelectionnee; }
    void SetSelection(const TGUID& g) { IDFCommentaireSelectionnee = g; }

    QAction *ItemProprietes = nullptr, *ItemSupprimer = nullptr;

    TGUID IDFCommentaireSelectionnee{};
    bool fCommentaireTrouve = false;

protected:
    TGUID& IDFSelection() override { return IDFCommentaireSelectionnee; }
    bool Touche(int X, int Y) override { return fCommentaireTrouve = SurvoleCommentaire(X, Y); }
    void GlisseSelection(int X, int Y) override { ModificationParEdition(X, Y, false); }

private:
    // Where the comment is drawn: the default layer when selected, the comments' layer otherwise.
    QImage* ImageDe(ICommentaire* c);
    void Dessine(QPainter& p, ICommentaire* c);
    // Pixel sizes found by the size search, for the fonts, sizes and panes met lately (a redraw
    // meets the same few again and again).
    struct TTailleTrouvee {
        QString Nom;
        int32_t Style = 0;
        int64_t Hauteur = 0, Largeur = 0;
        int DpiX = 0, DpiY = 0;
        int Taille = 0;
    };
    mutable std::vector<TTailleTrouvee> FTaillesTrouvees;
    struct TFondRetenu {
        int Type = 0;
        uint32_t Base = 0;
        // The shapes, relative to the anchor, and the picture's corner.
        std::vector<QRect> Formes;
        QPoint Origine;
        QImage Image;
        uint64_t Usage = 0;
    };
    std::vector<TFondRetenu> FFondsRetenus;
    uint64_t FUsageFonds = 0;
};
