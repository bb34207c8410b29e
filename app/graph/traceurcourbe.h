// Draws one curve of a 2-D graph in its style and colour, with the selection look, the model curve
// computed per pixel column and the uncertainty bars, and writes its name in the top strip.
#pragma once

#include "app/graph/listeemplacementcourbe.h"
#include "app/graph/outilsdebase.h"
#include "shared/courbes.h"

#include <QColor>
#include <QLine>
#include <QRect>
#include <algorithm>
#include <string>
#include <vector>

class QPainter;

using PtrTab2 = const double*;

struct TAffichageSimple {
    TGUID IDF{};
    ComPtr<ICourbe2D> Cy;
    ComPtr<ICourbe2D> Cx;
    ComPtr<ICourbe1D> Cy1D;
    ComPtr<ICourbe1D> Cx1D;
    std::string NomY, NomY_Enrichie, NomX, NomXSimple, NomXShort, NomXPropre;
    TGUID UniteX{};
    TGUID UniteY{};
    TColor Couleur = 0;
    int32_t Style = 0;
    bool OrdonneePrincipale = true;
    bool RaffrichierUniquementNom = false;
    int32_t PosUniteY = 1;
};
using TTab_AffichageSimple = std::vector<TAffichageSimple>;

struct TParametreTrace {
    int32_t PowerX = 0, PowerY1 = 0, PowerY2 = 0;
    std::string ListeCourbeUniquementRafraichitNom;
    bool RafraichitQueLesNom = false;
    bool NomX_Unique = false;
    bool UniteX_Unique = false;
    std::string NomX;
};

// Value arrays of the curves being drawn, held locked and read in place.
class TManagerPointeurData {
public:
    ~TManagerPointeurData();
    void OuvrirPXetPY(const TAffichageSimple& a, bool aFerme);
    void FermerPXetPY(const TAffichageSimple& a) { OuvrirPXetPY(a, true); }
    void FournirPXetPY(const TAffichageSimple& a, PtrTab2& PX, PtrTab2& PY) const;

private:
    struct TEntree {
        TGUID Idf{};
        PSafeArray X = nullptr, Y = nullptr;
    };
    std::vector<TEntree> FEntrees;
};

class TTraceurCourbe : public TOutilsDeBase {
public:
    explicit TTraceurCourbe(TFeuilleGraphique* f);

    void InitTraceNCourbes();
    void Conversion(IAffichage* aAffichage, const TParametreTrace& p, TAffichageSimple& r);
    std::string UniteToTexte(const TGUID& aIDF, int32_t aPower, bool SurX);
    void TraceCourbe(const TAffichageSimple& a, const TParametreTrace& p);
    void TraceNomCourbe(const TAffichageSimple& a, const TParametreTrace& p);
    void TraceCourbePointN(QPainter& canvas, const TAffichageSimple& a, int PointN, int PointNMoins1, int PointNPlus1,
                           PtrTab2 PX, PtrTab2 PY, int n, bool aPrologemenentInfini);
    void TraceDernierPointCourbe(const TAffichageSimple& a, const TParametreTrace& p, int PointN, bool direct);
    // The strokes of new points kept back until the screen is shown: drawn on the direct drawing,
    // or forgotten as the direct drawing is cleared.
    void TraitsDifferes(bool dessine);
    // New points noted and not yet drawn.
    bool PointsEnAttente() const { return !FPointsAttente.empty(); }
    // The display records change: the next new points are drawn with the records then given.
    void NouveauxEnregistrements() { FDebutCourbesAttente = FCourbesAttente.size(); }
    void AfficherPrincipalePlus();
    void AfficherSecondairePlus();
    void TraceNomAbscisse(const std::string& aTexte);
    ComPtr<ICourbe2D> RetrouveCourbe(int X) const { return FListeEmplacementCourbe.Retrouve(X); }
    ComPtr<IAffichage> RetrouveAffichage(int X) const { return FListeEmplacementCourbe.RetrouveAffichage(X); }
    const TListeEmplacementCourbe& ListeEmplacementCourbe() const { return FListeEmplacementCourbe; }

    bool TraceSecondairePlus = false, TracePrincipalePlus = false;
    int LimiteTraceCourbePrincipale = 0, LimiteTraceCourbeSecondaire = 0, MargeLimiteTrace = 0;
    int FXNomCourbeY = 10, FXNomCourbeY2 = 10;

private:
    // What the drawing of a point reads of the curve and the scales, read once per drawing.
    struct TContextePoint;
    TContextePoint Contexte(const TAffichageSimple& a);
    void TracePointN(QPainter& c, const TAffichageSimple& a, const TContextePoint& k, int N, int P, int S, PtrTab2 X,
                     PtrTab2 Y, int n, bool prolonge);
    void TracePoints(QPainter& c, const TAffichageSimple& a, PtrTab2 PX, PtrTab2 PY, int n, bool prolonge);
    bool TraceRapide(QPainter& c, const TAffichageSimple& a, PtrTab2 PX, PtrTab2 PY, int n);
    void LigneDecoupee(QPainter& c, int x, int y);
    // The segment from FPosition to (x, y) cut to the centre image (false when nothing of it
    // remains); FPosition moves to (x, y).
    bool SegmentDecoupe(int x, int y, QLineF& trait);
    // Joins the surroundings of a drawn point (markers and pen included) to the zone drawn in.
    void Zone(int x, int y) { FZoneDessin |= QRect(x - 8, y - 8, 17, 17); }
    // A box of pixels, bounds included (empty: x1 < x0).
    struct TBoite {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool Vide() const { return x1 < x0; }
        bool Touche(const TBoite& b) const {
            return !Vide() && !b.Vide() && x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1;
        }
        void Joint(const TBoite& b) {
            if (b.Vide()) return;
            if (Vide()) {
                *this = b;
                return;
            }
            x0 = std::min(x0, b.x0);
            y0 = std::min(y0, b.y0);
            x1 = std::max(x1, b.x1);
            y1 = std::max(y1, b.y1);
        }
    };
    // New points of a plain curve (lines only) during an acquisition come by the hundred thousand
    // a second: their strokes wait, per curve, for the next paint or reading of the screen, the
    // segments within one pixel column joined into one vertical stroke (the same pixels). Curves
    // whose waiting strokes could touch the same pixels are drawn first, so that the later one
    // stays on top as when every point was drawn at once.
    struct TTraitsCourbe {
        TGUID Idf{};
        QColor Couleur;
        std::vector<QLineF> Traits;
        // Box of the pixels the waiting strokes and the open column may touch.
        TBoite Boite;
        // Last point drawn (its index and pixel) and the column run ending there.
        int Dernier = -1, Px = 0, Py = 0, Ymin = 0, Ymax = 0;
        bool Ouvert = false;
        // Size of the pane the strokes are cut to.
        int W = 0, H = 0;
    };
    // Whether the stroke of a new point of the curve may be kept back.
    bool Differable(const TAffichageSimple& a, const TContextePoint& k);
    // Keeps back the stroke of new point N, a plain segment from points N - 1 (or N when first),
    // with the curve's waiting strokes.
    void DiffereSegment(TTraitsCourbe& t, const TContextePoint& k, int N, double xp, double yp, double xn, double yn);
    // The waiting strokes of a curve (made when first asked).
    TTraitsCourbe& TraitsDe(const TGUID& idf);
    // Zone the strokes kept back in a batch may touch.
    TBoite FZoneAttente;
    // Puts the open column run's vertical stroke with the waiting strokes; the run starts again at
    // the last point.
    void FermeColonne(TTraitsCourbe& t);
    std::vector<TTraitsCourbe> FTraitsDifferes;
    bool FTraitsEnAttente = false;
    // Draws or forgets the waiting strokes.
    void DessineTraits(bool dessine);
    // New points of an acquisition are only noted, in their order, with the display record of
    // their curve (copied once per batch), until the screen's next repaint turn or reading: then
    // drawn by batch, each curve's settings and arrays read once.
    struct TPointAttente {
        int Courbe = 0, N = 0;
    };
    std::vector<TAffichageSimple> FCourbesAttente;
    size_t FDebutCourbesAttente = 0;
    std::vector<TPointAttente> FPointsAttente;
    void DessinePointsAttente();
    QPoint FPosition;
    QRect FZoneDessin;
    TListeEmplacementCourbe FListeEmplacementCourbe;
    TManagerPointeurData FManagerPointeurData;
};

// The colour made lighter, to a lightness of at least `minimum` (0 to 100).
QColor EclaircirCouleur(const QColor& c, int minimum);
