/*
 * Turns the displays of a graph into pixels: each one is resolved into a pair of arrays, titles
 * and a colour, its name is laid out above the pane, and its points go through the scales to
 * lines, markers, error bars and bars. Whole curves are drawn on layer 0, by a batched path for
 * plain lines and point by point otherwise. Points that arrive one at a time can be noted, worked
 * into waiting strokes per curve and drawn later. A name pass needs InitTraceNCourbes first, and
 * FPosition carries the unclipped pen position from one segment to the next.
 */
#include "app/graph/traceurcourbe.h"
#include "app/graph/marqueurstyle.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/nomcourbe.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/unitesgraphe.h"
#include "app/main/routinesdessin.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/fonctioncalcul.h"
#include "shared/unites.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {
bool Fini(double v) {
    return std::isfinite(v);
}

// The scales read once per drawing: the same conversions as the scales' own, without a call per point.
struct TEchelles {
    // Log chooses which pair of abscissa coefficients is loaded, so Ax and Bx mean nothing without
    // it: they apply to log10(x) when it is set and to x otherwise. The ordinate is always linear
    // here.
    bool Log = false;
    double Ax = 0, Bx = 0, Ay = 0, By = 0;
    explicit TEchelles(TEnsembleAdaptation* ad, bool principale) {
        Log = EchelleLog(ad->Abscisse.Get());
        if (Log) {
            OleCheck(ad->Abscisse->Get_AmpliLog(&Ax));
            OleCheck(ad->Abscisse->Get_OffsetLog(&Bx));
        } else {
            OleCheck(ad->Abscisse->Get_Ampli(&Ax));
            OleCheck(ad->Abscisse->Get_Offset(&Bx));
        }
        IAdaptationReelToReel* o = principale ? ad->OrdonneePrincipale.Get() : ad->OrdonneeSecondaire.Get();
        OleCheck(o->Get_Ampli(&Ay));
        OleCheck(o->Get_Offset(&By));
    }
    // A finite value whose scaled result overflows to infinity lands on pixel 0, while an infinite
    // value stays infinite. PixelBorne then brings the result to an integer pixel.
    static int32_t Pixel(double r, double v) {
        if (std::isinf(r) && std::isfinite(v)) r = 0;
        return PixelBorne(r);
    }
    // On a logarithmic abscissa, zero, negative and NaN values have no logarithm and go to pixel
    // -1, just left of the pane. With Ax = 100 and Bx = 0, x = 1000 gives 300 and x = 0 gives -1.
    int32_t X(double x) const { return Pixel(Log ? (x > 0 ? std::log10(x) * Ax + Bx : -1.0) : x * Ax + Bx, x); }
    int32_t Y(double y) const { return Pixel(y * Ay + By, y); }
};

// The selected part of a curve, given by point indices or, when Reelle is set, by abscissa bounds
// A and B. An index of -1 means that end is not set, and Avec tells whether there is a selection
// at all.
struct TSelectionCourbe {
    bool Avec = false, Reelle = false;
    int32_t Debut = -1, Fin = -1;
    double A = 0, B = 0;
    bool Dehors(PtrTab2 X, int k) const {
        // Written as a negated range test so that a NaN abscissa counts as outside. With Fin at -1
        // no point is outside.
        if (Reelle) return !(X[k] >= A && X[k] <= B) && Fin != -1;
        // The start index itself counts as outside and the end index as inside: with Debut = 3 and
        // Fin = 6, points 4, 5 and 6 are inside. In TracePointN this test on the arriving point
        // alone colours the segments 3-4, 4-5 and 5-6.
        return Debut >= k || (Fin < k && Fin != -1);
    }
};

TSelectionCourbe SelectionDe(ICourbe2D* c) {
    TSelectionCourbe s;
    OleCheck(c->Get_DebutSelection(&s.Debut));
    OleCheck(c->Get_FinSelection(&s.Fin));
    // Only the indices decide whether a selection exists. Finite real bounds without an index
    // change nothing, because the drawing code asks Dehors only when Avec is set.
    s.Avec = s.Debut != -1 || s.Fin != -1;
    OleCheck(c->Get_DebutSelectionReel(&s.A));
    OleCheck(c->Get_FinSelectionReel(&s.B));
    s.Reelle = Fini(s.A) && Fini(s.B);
    // Dehors tests A <= x <= B, so bounds left in reverse order would put every point outside.
    if (s.Reelle && s.B < s.A) std::swap(s.A, s.B);
    return s;
}

std::string Nom(ICourbe1D* v) {
    std::string s;
    if (v) OleCheck(v->Get_Nom(&s));
    return s;
}

// Moves an end beyond the rectangle onto its borders, along the line through the other end.
void Coupe(double& ax, double& ay, double bx, double by, double w, double h) {
    // Slides the end along the line to a vertical border. From (-10, 0) towards (10, 20) with the
    // border at 0, the ordinate is 20 + (0 - 20) * (0 - 10) / (-10 - 10) = 10, giving (0, 10). A
    // vertical line has no crossing, and dividing by ax - bx would fail, so the end collapses onto
    // the other one.
    auto SurX = [&](double bord) {
        if (ax == bx) {
            ax = bx;
            ay = by;
        } else {
            ay = static_cast<double>(Nint(by + (ay - by) * (bord - bx) / (ax - bx)));
            ax = bord;
        }
    };
    auto SurY = [&](double bord) {
        if (ay == by) {
            ax = bx;
            ay = by;
        } else {
            ax = static_cast<double>(Nint(bx + (ax - bx) * (bord - by) / (ay - by)));
            ay = bord;
        }
    };
    // The tests run one after the other on the updated coordinates: an end brought to the left
    // border may still lie above or below the pane and is then moved again.
    if (ax < 0) SurX(0);
    if (ay < 0) SurY(0);
    if (ay > h) SurY(h);
    if (ax > w) SurX(w);
}
// Scales of a linear drawing and the open pixel column's abscissa bounds.
struct TEchelleLineaire {
    double Ax, Bx, Ay, By, Gauche, Droite;
};

// Follows the points from i while their abscissa lies strictly inside the open column and their
// ordinate within the pixel range, widening the column's extremes (before rounding) and keeping the
// last ordinate; returns the first point that does not. Apart, so that its loop stays in registers.
[[gnu::noinline]] int EtendColonne(const double* X, const double* Y, int i, int n, TEchelleLineaire e,
                                   double& rmin, double& rmax, double& rder) {
    // The largest 32-bit integer. Beyond it the rounded ordinate would not fit a pixel, so such a
    // point is left to the caller's slower path.
    constexpr double borne = 2147483647.0;
    double bas = rmin, haut = rmax, dernier = rder;
    for (; i < n; ++i) {
        const double rx = X[i] * e.Ax + e.Bx, ry = Y[i] * e.Ay + e.By;
        // The condition is negated as a whole because any comparison with NaN is false: NaN and
        // infinite values leave the loop here too.
        if (!(rx > e.Gauche && rx < e.Droite && std::fabs(ry) <= borne)) break;
        bas = ry < bas ? ry : bas;
        haut = ry > haut ? ry : haut;
        dernier = ry;
    }
    rmin = bas;
    rmax = haut;
    rder = dernier;
    return i;
}

// The segment cut to the rectangle (false when nothing of it remains).
bool Decoupe(int x1, int y1, int x2, int y2, double w, double h, QLineF& trait) {
    // Each end is cut against the other, the second one against the result of the first. A segment
    // wholly on the far side of a border shrinks to a point: (-10, 0) to (-5, 10) gives (0, 20)
    // for both ends and is refused. A segment of zero length is refused for the same reason.
    double ex = x2, ey = y2, sx = x1, sy = y1;
    Coupe(ex, ey, sx, sy, w, h);
    Coupe(sx, sy, ex, ey, w, h);
    if (sx == ex && sy == ey) return false;
    trait = QLineF(QPointF(sx, sy), QPointF(ex, ey));
    return true;
}
} // namespace

// Raises the HSL lightness to at least `minimum` percent and keeps hue and saturation. Lightness
// runs from 0 to 255, so 50 gives a floor of 50 * 255 / 100 = 127; a lighter colour keeps its own
// lightness.
QColor EclaircirCouleur(const QColor& c, int minimum) {
    QColor h = c.toHsl();
    const int l = std::max(h.lightness(), minimum * 255 / 100);
    return QColor::fromHsl(h.hslHue(), h.hslSaturation(), l).toRgb();
}

// Releases the locks of the displays still open, since each entry holds one lock per array it
// obtained.
TManagerPointeurData::~TManagerPointeurData() {
    for (TEntree& e : FEntrees) {
        if (e.X) e.X->Unlock();
        if (e.Y) e.Y->Unlock();
    }
}

// Opens (aFerme false) or closes the arrays of a display, keyed by its identifier. No count is
// kept: opening twice adds nothing and the first closing unlocks, so pointers obtained before that
// closing must no longer be used.
void TManagerPointeurData::OuvrirPXetPY(const TAffichageSimple& a, bool aFerme) {
    const TGUID& idf = a.IDF;
    auto it = std::find_if(FEntrees.begin(), FEntrees.end(), [&](const TEntree& e) { return e.Idf == idf; });
    if (!aFerme && it == FEntrees.end()) {
        TEntree e;
        e.Idf = idf;
        OleCheck(a.Cx1D->Get_Data(&e.X));
        OleCheck(a.Cy1D->Get_Data(&e.Y));
        // The lock is taken before the entry is stored, so every entry in the list can be unlocked
        // without asking whether it was locked. An array that came back null is stored as null and
        // skipped on closing.
        if (e.X) e.X->Lock();
        if (e.Y) e.Y->Lock();
        FEntrees.push_back(e);
    } else if (aFerme && it != FEntrees.end()) {
        if (it->X) it->X->Unlock();
        if (it->Y) it->Y->Unlock();
        FEntrees.erase(it);
    }
}

// Gives the raw data of an open display. Both pointers are null when the display was not opened,
// and each is null when its array is missing, so callers must test them; they hold only until the
// closing.
void TManagerPointeurData::FournirPXetPY(const TAffichageSimple& a, PtrTab2& PX, PtrTab2& PY) const {
    const TGUID& idf = a.IDF;
    PX = PY = nullptr;
    for (const TEntree& e : FEntrees)
        if (e.Idf == idf) {
            PX = e.X ? e.X->Data() : nullptr;
            PY = e.Y ? e.Y->Data() : nullptr;
        }
}

TTraceurCourbe::TTraceurCourbe(TFeuilleGraphique* f) : TOutilsDeBase(f) {}

// Resets the layout of the names. Principal names grow rightwards from pixel 10 and secondary ones
// leftwards from 10 pixels before the right edge; the two limits start at opposite borders and
// close in as names are accepted. Without this call, names would be placed after those of the
// previous pass.
void TTraceurCourbe::InitTraceNCourbes() {
    FListeEmplacementCourbe.Clear();
    TracePrincipalePlus = TraceSecondairePlus = false;
    // The room kept free between the two groups of names: the width of the "..." mark plus 5
    // pixels, which is what AfficherSecondairePlus takes up.
    MargeLimiteTrace = QFontMetrics(PoliceGraphe("Verdana", 8)).horizontalAdvance("...") + 5;
    LimiteTraceCourbePrincipale = 0;
    TImageFlicker* c = Flicker()->Centre;
    LimiteTraceCourbeSecondaire = c ? c->width() : Adaptation()->LargeurCentre();
    FXNomCourbeY = FXNomCourbeY2 = 10;
}

// Builds the unit part of a title. A real unit gets the translated "en" in front and spaces around
// it; for a missing or null unit, the text of the power is returned as it is.
std::string TTraceurCourbe::UniteToTexte(const TGUID& aIDF, int32_t aPower, bool SurX) {
    ComPtr<IUnites> unites = ManagerUnites();
    std::string t = TexteUnitePuissance(unites.Get(), aIDF, aPower);
    ComPtr<IUnite> u = UniteDe(unites.Get(), aIDF);
    if (u && !UniteNulle(u.Get())) {
        // On a time abscissa the displayed unit follows the time mode and replaces both the unit's
        // own name and its power. A mode outside this list keeps the ordinary text.
        if (SurX && FFeuilleGraphique->FAbscisseTemporel) {
            switch (FFeuilleGraphique->FModeTemporel) {
            case MT_Minute: t = MsgUniteMinute(); break;
            case MT_Heure: t = MsgUniteHeure(); break;
            case MT_Jour: t = MsgUniteJour(); break;
            case MT_Annee: t = MsgUniteAnnee(); break;
            case MT_Siecle: t = MsgUniteSiecle(); break;
            default: break;
            }
        }
        if (!t.empty()) t = " " + MsgEn() + " " + t;
    }
    return t;
}

// Resolves a display into what the drawing needs: curves, the 1D arrays really plotted, units,
// colour and titles. When one of the two curves can't be found it stops early, leaving Cy or Cx
// null and the later fields as they were, so callers must test both before using the rest.
void TTraceurCourbe::Conversion(IAffichage* aff, const TParametreTrace& p, TAffichageSimple& r) {
    OleCheck(aff->Get_IDF(&r.IDF));
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    TGUID cy{}, cx{};
    OleCheck(aff->Get_IDFCourbe2D(&cy));
    OleCheck(aff->Get_IDFAbscisee(&cx));
    r.Cy = nullptr;
    r.Cx = nullptr;
    if (courbes) {
        courbes->RechercherCourbeParIDF(cy, r.Cy.Put());
        courbes->RechercherCourbeParIDF(cx, r.Cx.Put());
    }
    if (!r.Cy || !r.Cx) return;
    WordBool isX = 0, isY = 0, princ = 0;
    OleCheck(aff->Get_IDFCourbe2D_IsX(&isX));
    OleCheck(aff->Get_IDFAbscisee_IsY(&isY));
    OleCheck(aff->Get_OrdonneePrincipale(&princ));
    ComPtr<ICourbe1D> yy, yx, xx, xy;
    OleCheck(r.Cy->Get_Y(yy.Put()));
    OleCheck(r.Cy->Get_X(yx.Put()));
    OleCheck(r.Cx->Get_X(xx.Put()));
    OleCheck(r.Cx->Get_Y(xy.Put()));
    // Either axis may be crossed: the ordinate can be the X array of its curve and the abscissa
    // the Y array of its own. From here on, only Cy1D and Cx1D tell what is plotted.
    r.Cy1D = isX ? yx : yy;
    r.Cx1D = isY ? xy : xx;
    std::string ux, uy;
    OleCheck(r.Cx1D->Get_Unite(&ux));
    OleCheck(r.Cy1D->Get_Unite(&uy));
    r.UniteX = TFctGuid::StringToGuidSecurise(ux);
    r.UniteY = TFctGuid::StringToGuidSecurise(uy);
    // Colour and style come from the curve's Y array even when its X array is the one plotted.
    OleCheck(yy->Get_Couleur(&r.Couleur));
    OleCheck(yy->Get_Style(&r.Style));
    r.OrdonneePrincipale = princ != 0;
    const std::string tuy = UniteToTexte(r.UniteY, r.OrdonneePrincipale ? -p.PowerY1 : -p.PowerY2, false);
    const std::string tux = UniteToTexte(r.UniteX, -p.PowerX, true);
    if (isX) {
        const std::string nu = Nom(yx.Get());
        r.PosUniteY = static_cast<int32_t>(nu.size()) + 1;
        WordBool double_ = 0;
        if (isY && courbes) OleCheck(courbes->NomEnDouble(Nom(yy.Get()), &double_));
        // When both axes are crossed and the curve manager reports the name as double, the index
        // is added in braces so that the titles differ: a name "t" with index 2 becomes "t{2}"
        // before the unit.
        if (isY && double_) {
            int32_t idx = 0;
            OleCheck(yy->Get_NumeroIndex(&idx));
            r.NomY = nu + "{" + std::to_string(idx) + "}" + tuy;
        } else {
            r.NomY = nu + tuy;
        }
        r.NomY_Enrichie = r.NomY;
    } else {
        std::string avecIndex, enrichi;
        OleCheck(yy->Get_NomAvecIndex(&avecIndex));
        OleCheck(yy->Get_NomSimpleEnrichiAvecIndex(&enrichi));
        // The 1-based byte position at which the unit begins in NomY: for "U1", 2 bytes long, it
        // is 3.
        r.PosUniteY = static_cast<int32_t>(avecIndex.size()) + 1;
        r.NomY = avecIndex + tuy;
        r.NomY_Enrichie = enrichi + tuy;
    }
    WordBool avecX = 0;
    OleCheck(r.Cx->Get_AvecX(&avecX));
    // The abscissa's title as the screen shows it.
    if (isY) {
        r.NomXShort = NomCourbeAffiche(Nom(xy.Get()));
        r.NomX = r.NomXSimple = r.NomXPropre = r.NomXShort + tux;
    } else if (avecX) {
        const std::string n = NomCourbeAffiche(Nom(xx.Get()));
        std::string de;
        OleCheck(xy->Get_NomAvecIndex(&de));
        r.NomXShort = n;
        r.NomX = n + " (" + i18n::_("de") + " " + de + ")" + tux;
        r.NomXSimple = n + tux;
        // The "(de ...)" part names the curve that supplies the abscissa. It is dropped when the
        // display takes its abscissa from the curve it plots, where it would say nothing.
        r.NomXPropre = cy == cx ? r.NomXSimple : r.NomX;
    } else {
        r.NomX = r.NomXSimple = r.NomXShort = r.NomXPropre = std::string();
    }
    // Either the whole pass or this curve alone, listed by the text of its identifier, can ask for
    // its name without its points. TraceCourbe stops after the name in that case.
    r.RaffrichierUniquementNom =
        p.RafraichitQueLesNom || p.ListeCourbeUniquementRafraichitNom.find(GUIDToString(cy)) != std::string::npos;
}

// Places one name above the pane, records its extent and draws it if it fits between the two
// groups. The record is added even when the name is hidden, with NomAffiche false, and the text
// kept there has its "#" marks removed.
void TTraceurCourbe::TraceNomCourbe(const TAffichageSimple& a, const TParametreTrace& p) {
    std::string s = a.NomY_Enrichie;
    // When the displays don't share one abscissa name and unit, each name says what it is a
    // function of: "U" against "t" becomes "U fct(t)".
    if (!p.NomX_Unique || !p.UniteX_Unique) {
        std::string f = i18n::_("%s fct(%s)");
        const size_t k1 = f.find("%s");
        if (k1 != std::string::npos) f.replace(k1, 2, s);
        // The search resumes after the inserted name, so a "%s" inside the name itself is not
        // taken for the second placeholder.
        const size_t k2 = f.find("%s", k1 + s.size());
        if (k2 != std::string::npos) f.replace(k2, 2, a.NomXPropre);
        s = f;
    }
    // A position still at 10 means no name was placed on this side yet. The comma goes before a
    // principal name and after a secondary one, because secondary names are added from right to
    // left.
    if (a.OrdonneePrincipale) {
        if (FXNomCourbeY != 10) s = ", " + s;
    } else if (FXNomCourbeY2 != 10) {
        s = s + ", ";
    }
    TGUID idc{};
    if (a.Cy) OleCheck(a.Cy->Get_IDF(&idc));
    const QFont police = PoliceGraphe("Verdana", 8, FFeuilleGraphique->CourbeEnGras(idc));
    // The "#" marks are formatting tags that take no room on screen: the width is measured without
    // them, while DessineTexteBalise receives the text that still has them.
    QString net = QString::fromStdString(s);
    net.remove('#');
    const int w = QFontMetrics(police).horizontalAdvance(net);
    TImageFlicker* centre = Flicker()->Centre;
    const int largeur = centre ? centre->width() : Adaptation()->LargeurCentre();
    int x1, x2;
    if (a.OrdonneePrincipale) {
        x1 = FXNomCourbeY;
        x2 = x1 + w;
    } else {
        x2 = largeur - FXNomCourbeY2;
        x1 = x2 - w;
    }
    TEmplacementCourbe& e = FListeEmplacementCourbe.Ajoute(x1, x2, a.Cy.Get(), a.IDF, a.OrdonneePrincipale);
    e.Texte = net;
    if (a.OrdonneePrincipale) {
        // The name must leave the margin free before the nearest secondary name. With a margin of
        // 17 and a secondary limit of 230, a name ending at 200 is shown (217 < 230) and one
        // ending at 215 is not (232).
        e.NomAffiche = x2 + MargeLimiteTrace < LimiteTraceCourbeSecondaire;
        if (e.NomAffiche)
            LimiteTraceCourbePrincipale = x2;
        else
            TracePrincipalePlus = true;
        // The position moves on even for a hidden name. Once a name fails to fit, those after it
        // on the same side start further along and fail as well, so no name is skipped in the
        // middle of the row.
        FXNomCourbeY += w;
    } else {
        e.NomAffiche = LimiteTraceCourbePrincipale + MargeLimiteTrace < x1;
        if (e.NomAffiche)
            LimiteTraceCourbeSecondaire = x1;
        else
            TraceSecondairePlus = true;
        FXNomCourbeY2 += w;
    }
    TImageFlicker* haut = Flicker()->Haut;
    if (e.NomAffiche && haut) {
        QPainter c(&haut->Canvas());
        c.setFont(police);
        c.setPen(CouleurQt(a.Couleur));
        DessineTexteBalise(c, x1, 0, QString::fromStdString(s), false);
    }
}

// Marks hidden principal names with a red "..." right after the last name shown. The extent is
// recorded even when there is no upper strip to draw on.
void TTraceurCourbe::AfficherPrincipalePlus() {
    int x = 0;
    for (const auto& e : FListeEmplacementCourbe.Liste())
        if (e->NomAffiche && e->OrdonneePrincipale) x = std::max(x, e->XFin);
    const QFont police = PoliceGraphe("Verdana", 8);
    const int w = QFontMetrics(police).horizontalAdvance("...");
    if (TImageFlicker* haut = Flicker()->Haut) {
        QPainter c(&haut->Canvas());
        c.setFont(police);
        c.setPen(QColor(255, 0, 0));
        c.drawText(x, QFontMetrics(police).ascent(), "...");
    }
    FListeEmplacementCourbe.Xmin1Plus = x;
    FListeEmplacementCourbe.Xmax1Plus = x + w;
}

// The mirror of AfficherPrincipalePlus: the mark ends 5 pixels before the leftmost secondary name
// shown, or before the right edge when none is.
void TTraceurCourbe::AfficherSecondairePlus() {
    TImageFlicker* centre = Flicker()->Centre;
    int x = centre ? centre->width() : Adaptation()->LargeurCentre();
    for (const auto& e : FListeEmplacementCourbe.Liste())
        if (e->NomAffiche && !e->OrdonneePrincipale) x = std::min(x, e->Xdebut);
    const QFont police = PoliceGraphe("Verdana", 8);
    const int w = QFontMetrics(police).horizontalAdvance("...");
    if (TImageFlicker* haut = Flicker()->Haut) {
        QPainter c(&haut->Canvas());
        c.setFont(police);
        c.setPen(QColor(255, 0, 0));
        c.drawText(x - w - 5, QFontMetrics(police).ascent(), "...");
    }
    FListeEmplacementCourbe.Xmin2Plus = x - w - 5;
    FListeEmplacementCourbe.Xmax2Plus = x;
}

// Writes the abscissa's title in the lower right corner of layer 0, 15 pixels from the right and 5
// from the bottom. Its white box covers what the layer already holds there, so curves drawn
// afterwards would run over the title.
void TTraceurCourbe::TraceNomAbscisse(const std::string& aTexte) {
    TImageFlicker* centre = Flicker()->Centre;
    if (aTexte.empty() || !centre) return;
    QImage* calque = centre->GetCalque(0);
    if (!calque) return;
    QPainter c(calque);
    const QFont police = PoliceGraphe("Verdana", 8);
    c.setFont(police);
    const QFontMetrics m(police);
    const QString t = QString::fromStdString(aTexte);
    const int w = m.horizontalAdvance(t), h = m.height();
    const QRect r(centre->width() - w - 15, centre->height() - h - 5, w, h);
    c.fillRect(r, Qt::white);
    c.setPen(Qt::black);
    // drawText takes the baseline, hence the ascent added to the top of the box.
    c.drawText(r.x(), r.y() + m.ascent(), t);
}

// Cuts the segment from FPosition to (x, y) to the pane and moves FPosition there, even when
// nothing remains to draw. The position kept is the uncut end: starting the next segment from the
// border point would change its slope.
bool TTraceurCourbe::SegmentDecoupe(int x, int y, QLineF& trait) {
    TImageFlicker* centre = Flicker()->Centre;
    const double w = centre ? centre->width() : Adaptation()->LargeurCentre();
    const double h = centre ? centre->height() : Adaptation()->HauteurCentre();
    const QPoint depart = FPosition;
    FPosition = QPoint(x, y);
    return Decoupe(depart.x(), depart.y(), x, y, w, h, trait);
}

void TTraceurCourbe::LigneDecoupee(QPainter& c, int x, int y) {
    QLineF trait;
    if (SegmentDecoupe(x, y, trait)) c.drawLine(trait);
}

// Draws the marker alone: filled by the painter's brush for 1, 3 and 5, a cross for 2 and 4,
// nothing for the other styles. TracePointN decides whether a line joins the points.
void TraceMarqueurStyle(QPainter& c, int32_t style, int x, int y, int r, int rp, int bras1, int bras2) {
    switch (style) {
    case 1: case 3: c.drawEllipse(QRect(QPoint(x - r, y - r), QPoint(x + r, y + r))); break;
    case 5: c.drawEllipse(QRect(QPoint(x - rp, y - rp), QPoint(x + rp, y + rp))); break;
    case 2: case 4:
        c.drawLine(x - bras1, y, x + bras2, y);
        c.drawLine(x, y - bras1, x, y + bras2);
        break;
    default: break;
    }
}

// What stays the same for all the points of a curve, read once so that drawing a point makes no
// call to the curve or the scales. It holds copies, so it must be rebuilt after a change of scale,
// selection or pane size.
struct TTraceurCourbe::TContextePoint {
    TEchelles e;
    TSelectionCourbe sel;
    QColor couleur;
    double ErreurX = 0, ErreurY = 0, ZeroHisto = 0;
    int W = 0, H = 0;
};

TTraceurCourbe::TContextePoint TTraceurCourbe::Contexte(const TAffichageSimple& a) {
    TEnsembleAdaptation* ad = Adaptation();
    TContextePoint k{TEchelles(ad, a.OrdonneePrincipale), SelectionDe(a.Cy.Get()), CouleurQt(a.Couleur)};
    OleCheck(a.Cy->Get_Modelisation_ErreurX(&k.ErreurX));
    OleCheck(a.Cy->Get_Modelisation_ErreurY(&k.ErreurY));
    // Set before the call so that a value left untouched reads as "no zero point": TracePointN
    // uses the zero only when it is finite.
    k.ZeroHisto = NaNGraphe();
    OleCheck(a.Cy->Get_PointZeroHisto(&k.ZeroHisto));
    TImageFlicker* centre = Flicker()->Centre;
    k.W = centre ? centre->width() : ad->LargeurCentre();
    k.H = centre ? centre->height() : ad->HauteurCentre();
    return k;
}

// For a single point: the context is rebuilt at each call, so loops should build it once and use
// TracePointN.
void TTraceurCourbe::TraceCourbePointN(QPainter& c, const TAffichageSimple& a, int N, int P, int S, PtrTab2 X,
                                       PtrTab2 Y, int n, bool prolonge) {
    TracePointN(c, a, Contexte(a), N, P, S, X, Y, n, prolonge);
}

// Draws everything that belongs to point N: the segment arriving from P, then error bars, marker
// and bar. P == N means there is no point before and S == N none after. The painter's pen is used
// as given unless a selection exists.
void TTraceurCourbe::TracePointN(QPainter& c, const TAffichageSimple& a, const TContextePoint& k, int N,
                                 int P, int S, PtrTab2 X, PtrTab2 Y, int n, bool prolonge) {
    const TEchelles& e = k.e;
    const TSelectionCourbe& sel = k.sel;
    const QColor& couleur = k.couleur;
    bool dehorsN = false, dehorsP = false, bord = false;
    if (sel.Avec) {
        dehorsN = sel.Dehors(X, N);
        if (sel.Reelle) {
            dehorsP = sel.Dehors(X, P);
            const bool dehorsS = sel.Dehors(X, S);
            // With abscissa bounds, the edge is an inside point that has a neighbour outside. With
            // indices it is the start or end point itself, even though Dehors counts the start as
            // outside.
            bord = !dehorsN && (dehorsP || dehorsS);
        } else {
            bord = sel.Debut == N || sel.Fin == N;
        }
        c.setPen(dehorsN || dehorsP ? QPen(QColor(128, 128, 128), 1) : QPen(couleur, 2));
    }
    int style = a.Style;
    int r = 3, rp = 1, bras1 = 3, bras2 = 4;
    if (bord) {
        r = 5;
        rp = 2;
        bras1 = 6;
        bras2 = 5;
        // A curve drawn as a plain line has no marker, so the ends of its selection borrow the
        // circle of style 1.
        if (style == 0) style = 1;
    } else if (sel.Avec && !dehorsN) {
        bras1 = 4;
        bras2 = 3;
    }
    // An infinite or NaN value at either end drops the whole point, marker included, and not only
    // its segment.
    if (!Fini(X[P]) || !Fini(Y[P]) || !Fini(X[N]) || !Fini(Y[N])) return;
    const int x1 = e.X(X[P]), y1 = e.Y(Y[P]), x2 = e.X(X[N]), y2 = e.Y(Y[N]);
    Zone(x1, y1);
    Zone(x2, y2);
    FPosition = QPoint(x1, y1);
    // Styles 0, 1 and 2 join their points. With `prolonge` the line already comes from the curve's
    // equation, and the measured points must not be joined over it.
    if ((style == 0 || style == 1 || style == 2) && !prolonge) LigneDecoupee(c, x2, y2);
    const int W = k.W, H = k.H;
    // A marker reaches about 5 pixels around its point, so a point further out shows nothing.
    // Styles 6 and 8 go on regardless, because their bar runs down to ordinate zero and can cross
    // the pane while its top is outside.
    const bool dedans = -5 < x2 && x2 < W + 5 && -5 < y2 && y2 < H + 5;
    if (!dedans && style != 6 && style != 8) return;
    if (bord) c.setPen(QPen(couleur, 2));
    const double ex = k.ErreurX, ey = k.ErreurY;
    if (ex > 0) {
        // Both ends are converted from data values rather than offset in pixels, so the bar is
        // uneven on a logarithmic abscissa. There, X = 2 with an error of 3 has its lower end at
        // pixel -1.
        const int xa = e.X(X[N] + ex), xb = e.X(X[N] - ex);
        Zone(xa, y2);
        Zone(xb, y2);
        c.drawLine(xa, y2, xb, y2);
        c.drawLine(xa, y2 - 5, xa, y2 + 5);
        c.drawLine(xb, y2 - 5, xb, y2 + 5);
    }
    if (ey > 0) {
        const int ya = e.Y(Y[N] + ey), yb = e.Y(Y[N] - ey);
        Zone(x2, ya);
        Zone(x2, yb);
        c.drawLine(x2, ya, x2, yb);
        c.drawLine(x2 - 5, ya, x2 + 5, ya);
        c.drawLine(x2 - 5, yb, x2 + 5, yb);
    }
    TraceMarqueurStyle(c, style, x2, y2, r, rp, bras1, bras2);
    // Widths of the bars. With a zero point the bar extends left to the previous abscissa, the
    // first one to the zero. Without one it extends right to the next abscissa, and the last
    // repeats the width before it: abscissas 0, 1, 3 give 0 to 1, 1 to 3 and 3 to 5.
    if (style == 6 || style == 7 || style == 9) {
        const double z = k.ZeroHisto;
        double L = 0, R = 0;
        if (Fini(z)) {
            L = P == N ? X[N] - z : X[N] - X[P];
        } else {
            R = S == N ? X[N] - X[P] : X[S] - X[N];
        }
        if (style == 9) {
            // Point 0 drawn alone, as TraceDernierPointCourbe does, has P and S equal to itself
            // and would get no width. The second abscissa gives it one if it exists already.
            if (N == 0 && P == 0 && S == 0 && n >= 2) R = X[1] - X[0];
            // The next abscissa may be NaN or infinite, since S is simply the following index; the
            // width before the point is used instead.
            if (!Fini(R)) R = X[N] - X[P];
        }
        int xl = e.X(X[N] - L), xr = e.X(X[N] + R);
        int y = e.Y(Y[N]);
        Zone(xl, y);
        Zone(xr, y);
        Zone(xl, e.Y(Y[P]));
        Zone(xl, e.Y(0));
        if (style == 6) {
            const int y0 = e.Y(0);
            // A bar of no height or no width gets one pixel, otherwise it would vanish.
            if (y == y0) y = y0 + 1;
            if (xr == xl) xr = xl + 1;
            c.save();
            // TraceCourbe sets a coloured brush for the markers. Bars are outlines only, and the
            // restore gives the brush back to the points that follow.
            c.setBrush(Qt::NoBrush);
            // drawRect with a pen covers one pixel more than the rectangle's size, hence the -1:
            // from xl = 10 to xr = 20 the outline occupies columns 10 to 20, and neighbouring bars
            // share an edge.
            c.drawRect(QRect(QPoint(std::min(xl, xr), std::min(y0, y)), QPoint(std::max(xl, xr) - 1, std::max(y0, y) - 1)));
            c.restore();
        } else if (style == 7) {
            c.drawLine(xl, y, xr, y);
        } else {
            // Draws a staircase: the step of this point, then the riser from the previous point's
            // height at its left end.
            c.drawLine(xr, y, xl, y);
            if (P != N) c.drawLine(xl, y, xl, e.Y(Y[P]));
        }
    } else if (style == 8) {
        Zone(x2, e.Y(0));
        c.drawLine(x2, e.Y(0), x2, y2);
    }
}

// Draws a plain line curve in batches and returns true, or returns false having drawn nothing, so
// that TracePoints goes on point by point. It refuses markers, error bars and selected curves with
// fewer than 4 points per column: for a pane 800 pixels wide, a selection needs 3200 points.
bool TTraceurCourbe::TraceRapide(QPainter& c, const TAffichageSimple& a, PtrTab2 X, PtrTab2 Y, int n) {
    if (a.Style != 0) return false;
    const TSelectionCourbe sel = SelectionDe(a.Cy.Get());
    TImageFlicker* centre = Flicker()->Centre;
    const int W = centre ? centre->width() : Adaptation()->LargeurCentre();
    const int H = centre ? centre->height() : Adaptation()->HauteurCentre();
    // A selected curve of few points per column keeps the drawing point by point.
    if (sel.Avec && n < 4 * std::max(W, 1)) return false;
    double ex = 0, ey = 0;
    OleCheck(a.Cy->Get_Modelisation_ErreurX(&ex));
    OleCheck(a.Cy->Get_Modelisation_ErreurY(&ey));
    if (ex > 0 || ey > 0) return false;
    // Segments within one pixel column make one vertical stroke: the same pixels for far fewer lines.
    // The strokes are drawn together, in their order, by one call per batch and per pen: the curve's,
    // 2 pixels wide inside a selection, grey outside it.
    const TEchelles e(Adaptation(), a.OrdonneePrincipale);
    const QColor couleur = CouleurQt(a.Couleur);
    // Index 0 is the curve's pen and index 1 the grey one. Without a selection the pen already set
    // on the painter is kept, so the caller must have prepared it.
    const QPen stylos[2] = {sel.Avec ? QPen(couleur, 2) : c.pen(), QPen(QColor(128, 128, 128), 1)};
    std::vector<QLineF> traits[2];
    traits[0].reserve(4096);
    if (sel.Avec) traits[1].reserve(4096);
    auto Vide = [&](int g) {
        if (traits[g].empty()) return;
        c.setPen(stylos[g]);
        c.drawLines(traits[g].data(), static_cast<int>(traits[g].size()));
        traits[g].clear();
    };
    // FPosition must be the start of the segment before each call; SegmentDecoupe reads it and
    // moves it. A full batch is drawn at once, which bounds the memory whatever the number of
    // points.
    auto Segment = [&](int g, int x, int y) {
        QLineF trait;
        if (SegmentDecoupe(x, y, trait)) traits[g].push_back(trait);
        if (traits[g].size() >= 4096) Vide(g);
    };
    // The ends of a selection, ringed as the point-by-point drawing does.
    std::vector<QPoint> bords;
    bool precedent = false, fini = false, dehorsPrecedent = false;
    int px = 0, py = 0, ymin = 0, ymax = 0, groupe = 0;
    // Closes the open column with one stroke over its extremes; a column of a single height needs
    // none. Pixels (5,10), (5,30), (5,20), (6,25) give the stroke 10 to 30 in column 5, then the
    // segment (5,20)-(6,25). The stroke moves FPosition, so callers set it back to the last point
    // before joining the next column.
    auto Colonne = [&] {
        if (precedent && ymax > ymin) {
            FPosition = QPoint(px, ymin);
            Segment(groupe, px, ymax);
        }
    };
    // Without a selection on a linear abscissa (the common case, millions of points): the same
    // strokes, each point's pixel computed inline while it lies within the pixel range.
    const bool simple = !sel.Avec && !e.Log;
    if (simple) {
        // The previous point's column; none (a value no pixel takes) at the start or after an
        // infinite value.
        constexpr int aucune = std::numeric_limits<int>::min();
        constexpr double arrondi = 6755399441055744.0, borne = 2147483647.0;
        const double ax = e.Ax, bx = e.Bx, ay = e.Ay, by = e.By;
        // Adding `arrondi` brings the sum to a magnitude where doubles are one unit apart, so the
        // addition itself rounds to the nearest integer, ties to even, and the subtraction gives
        // it back: 2.3 and 2.5 give 2, 3.5 gives 4. Floating-point options that let the compiler
        // reorder sums would cancel the two steps.
        auto Pixel = [](double r) { return static_cast<int>((r + arrondi) - arrondi); };
        int cx = aucune;
        // Abscissas strictly between these bounds round to the open column (none at first).
        double gauche = 0, droite = -1;
        // The open column's lowest, highest and last ordinates before rounding: rounding keeps
        // their order, so only these three are rounded, when the column closes.
        double rmin = 0, rmax = 0, rder = 0;
        auto Arrondit = [&] {
            ymin = Pixel(rmin);
            ymax = Pixel(rmax);
            py = Pixel(rder);
        };
        for (int i = 0; i < n; ++i) {
            const double xv = X[i], yv = Y[i];
            const double rx = xv * ax + bx, ry = yv * ay + by;
            // An abscissa exactly on a half is left out, since ties go to the even pixel and may
            // belong to the neighbouring column. NaN fails the test as well.
            if (rx > gauche && rx < droite && std::fabs(ry) <= borne) [[likely]] {
                rmin = ry < rmin ? ry : rmin;
                rmax = ry > rmax ? ry : rmax;
                rder = ry;
                // EtendColonne returns the first point it did not take; the -1 offsets the loop's
                // own increment so that this point is looked at next.
                i = EtendColonne(X, Y, i + 1, n, TEchelleLineaire{ax, bx, ay, by, gauche, droite}, rmin, rmax, rder) - 1;
                continue;
            }
            int x;
            double ryp;
            if (std::fabs(rx) <= borne && std::fabs(ry) <= borne) {
                // PixelBorne within its range.
                x = Pixel(rx);
                ryp = ry;
            } else {
                // NaN marks a point to pass over, and the line joins the points around it. An
                // infinite value, below, cuts the line instead: the column is closed and the next
                // point starts afresh.
                if (xv != xv || yv != yv) continue;
                if (!Fini(xv) || !Fini(yv)) {
                    Arrondit();
                    Colonne();
                    precedent = false;
                    cx = aucune;
                    gauche = 0;
                    droite = -1;
                    continue;
                }
                // A finite value that scales beyond the pixel range takes the same conversion as
                // the other drawing path, so both agree on where it lands.
                x = e.X(xv);
                ryp = e.Y(yv);
            }
            // Reached when the fast test refused a point that still rounds to the open column, for
            // instance one exactly on a half or one whose ordinate was brought back into range.
            if (x == cx) {
                rmin = ryp < rmin ? ryp : rmin;
                rmax = ryp > rmax ? ryp : rmax;
                rder = ryp;
                continue;
            }
            // The order matters: the extremes and last ordinate of the old column are rounded
            // first, then its stroke is made, then the segment leaves from its last point, and
            // only after that does the new column replace them.
            Arrondit();
            Colonne();
            if (precedent) {
                FPosition = QPoint(px, py);
                Segment(0, x, Pixel(ryp));
            }
            precedent = true;
            cx = px = x;
            // Column 12 takes abscissas strictly between 11.5 and 12.5.
            gauche = x - 0.5;
            droite = x + 0.5;
            rmin = rmax = rder = ryp;
        }
        // The last column is still open: its values are rounded here so that the shared Colonne()
        // after the loops can close it.
        Arrondit();
    }
    // The same column merging for selections and logarithmic abscissas, on pixels already rounded.
    // A column is also closed when the pen changes inside it, since a stroke has a single colour.
    for (int i = 0; !simple && i < n; ++i) {
        const double xv = X[i], yv = Y[i];
        if (xv != xv || yv != yv) continue;
        const bool dehors = sel.Avec && sel.Dehors(X, i);
        // A segment is grey when either of its ends lies outside the selection.
        const int g = dehors || (precedent && dehorsPrecedent) ? 1 : 0;
        if (sel.Avec && Fini(xv) && Fini(yv)) {
            // The next index is held at the last point, which then compares with itself and so is
            // not an edge for want of a successor.
            const bool bord = sel.Reelle ? !dehors && ((precedent && dehorsPrecedent) ||
                                                       sel.Dehors(X, std::min(n - 1, i + 1)))
                                         : sel.Debut == i || sel.Fin == i;
            if (bord) bords.emplace_back(e.X(xv), e.Y(yv));
        }
        dehorsPrecedent = dehors;
        if (!Fini(xv) || !Fini(yv)) {
            Colonne();
            precedent = false;
            fini = false;
            continue;
        }
        const int x = e.X(xv), y = e.Y(yv);
        if (precedent && fini && x == px && g == groupe) {
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
            py = y;
            continue;
        }
        Colonne();
        if (precedent && fini) {
            // Colonne() may have left FPosition at the end of its stroke; the joining segment must
            // leave from the last point in curve order.
            FPosition = QPoint(px, py);
            Segment(g, x, y);
        }
        precedent = fini = true;
        groupe = g;
        px = x;
        py = y;
        ymin = ymax = y;
    }
    Colonne();
    // Grey goes first so that, in the final batches, the coloured strokes of the selection lie on
    // top where they meet.
    Vide(1);
    Vide(0);
    c.setPen(QPen(couleur, 2));
    for (const QPoint& b : bords)
        if (-5 < b.x() && b.x() < W + 5 && -5 < b.y() && b.y() < H + 5)
            c.drawEllipse(QRect(b - QPoint(5, 5), b + QPoint(5, 5)));
    return true;
}

// Chooses the batched drawing when it applies. It is not tried with `prolonge`, because it always
// joins the points.
void TTraceurCourbe::TracePoints(QPainter& c, const TAffichageSimple& a, PtrTab2 X, PtrTab2 Y, int n, bool prolonge) {
    if (!prolonge && TraceRapide(c, a, X, Y, n)) return;
    const TContextePoint k = Contexte(a);
    int precedent = -1;
    for (int i = 0; i < n; ++i) {
        // The previous point is the last one without NaN, so a gap is bridged: with ordinates 1,
        // NaN, 3 the third point is joined to the first.
        if (X[i] != X[i] || Y[i] != Y[i]) continue;
        const int p = precedent < 0 ? i : precedent;
        TracePointN(c, a, k, i, p, std::min(n - 1, i + 1), X, Y, n, prolonge);
        precedent = i;
    }
}

// Draws a display completely: its name, then the line of its equation if it has one, then its
// points over it. The name comes first because a pass that refreshes only names stops right after
// it.
void TTraceurCourbe::TraceCourbe(const TAffichageSimple& a, const TParametreTrace& p) {
    TraceNomCourbe(a, p);
    if (a.RaffrichierUniquementNom) return;
    TImageFlicker* centre = Flicker()->Centre;
    if (!centre || !centre->GetCalque(0)) return;
    QPainter c(centre->GetCalque(0));
    bool prolonge = false;
    std::string equation;
    OleCheck(a.Cy->Get_EquationY(&equation));
    ComPtr<ICourbe1D> yPropre, xPropre;
    OleCheck(a.Cy->Get_Y(yPropre.Put()));
    OleCheck(a.Cy->Get_X(xPropre.Put()));
    // The equation gives the curve's own Y from its own X, so it is used only when exactly these
    // two arrays are plotted, not with crossed axes or another curve's abscissa.
    if (!equation.empty() && a.Cy1D.Get() == yPropre.Get() && a.Cx1D.Get() == xPropre.Get()) {
        ITraitement* t = TraitementGraphe();
        IAdaptationReelToReel* sx = Adaptation()->Abscisse.Get();
        // The formula is evaluated once per pixel column. A width of zero or less, or of 100000
        // and more, leaves the equation undrawn, and the points are then joined as usual.
        const int64_t W = Nint(Max2(sx) - Min2(sx));
        if (t && W > 0 && W < 100000) {
            ComPtr<IFonctionCalcul> f;
            OleCheck(t->CoFonctionCalcul(f.Put()));
            OleCheck(f->Set_Formule(equation));
            OleCheck(f->Set_ModeRadian(WB_TRUE));
            std::vector<double> mx(static_cast<size_t>(W)), my(static_cast<size_t>(W));
            for (int64_t k = 0; k < W; ++k) {
                mx[static_cast<size_t>(k)] = Adaptation()->AbscissePixelToReel(static_cast<int32_t>(k));
                double y = NaNGraphe();
                // A column where the formula fails becomes NaN and is passed over; the line joins
                // the columns around it.
                if (f->Convertir(mx[static_cast<size_t>(k)], &y) != S_OK) y = NaNGraphe();
                my[static_cast<size_t>(k)] = y;
            }
            TAffichageSimple modele = a;
            modele.Style = 0;
            // The equation's line takes a lighter shade, at least 50 % lightness, so that the
            // markers in the curve's own colour stand out against it.
            const QColor clair = EclaircirCouleur(CouleurQt(a.Couleur), 50);
            modele.Couleur = CouleurWin(clair);
            TFctGraphique::PrepareStylo(c, clair, 1);
            const TContextePoint contexte = Contexte(modele);
            int precedent = -1;
            for (int64_t k = 0; k < W; ++k) {
                if (my[static_cast<size_t>(k)] != my[static_cast<size_t>(k)]) continue;
                const int i = static_cast<int>(k);
                TracePointN(c, modele, contexte, i, precedent < 0 ? i : precedent,
                            std::min<int>(static_cast<int>(W) - 1, i + 1), mx.data(), my.data(),
                            static_cast<int>(W), false);
                precedent = i;
            }
            // Set only once the equation is drawn: the points that follow are then no longer
            // joined by segments.
            prolonge = true;
        }
    }
    TFctGraphique::PrepareStylo(c, CouleurQt(a.Couleur), 1);
    c.setBrush(QBrush(CouleurQt(a.Couleur)));
    FManagerPointeurData.OuvrirPXetPY(a, false);
    try {
        PtrTab2 PX = nullptr, PY = nullptr;
        FManagerPointeurData.FournirPXetPY(a, PX, PY);
        int32_t nx = 0, ny = 0;
        OleCheck(a.Cx1D->Get_NbData(&nx));
        OleCheck(a.Cy1D->Get_NbData(&ny));
        // The two arrays may differ in length, for instance while one is being filled; only
        // complete pairs are drawn.
        const int n = std::min(nx, ny);
        if (PX && PY && n > 0) TracePoints(c, a, PX, PY, n, prolonge);
    } catch (...) {
        // The arrays must be released on failure too; otherwise the entry would stay open, and its
        // lock held, until the manager is destroyed.
        FManagerPointeurData.FermerPXetPY(a);
        throw;
    }
    FManagerPointeurData.FermerPXetPY(a);
}

// Turns the open column into a stroke and shrinks it to its last point. The column stays open, so
// drawing in the middle of one loses nothing: the next point continues from Py.
void TTraceurCourbe::FermeColonne(TTraitsCourbe& t) {
    QLineF trait;
    if (t.Ouvert && t.Ymax > t.Ymin && Decoupe(t.Px, t.Ymin, t.Px, t.Ymax, t.W, t.H, trait))
        t.Traits.push_back(trait);
    t.Ymin = t.Ymax = t.Py;
}

bool TTraceurCourbe::Differable(const TAffichageSimple& a, const TContextePoint& k) {
    // Only what draws nothing but the segment from the point before (the screen's owner draws it).
    TImageFlicker* centre = Flicker()->Centre;
    return centre && centre->DessinDiffere && a.Style == 0 && !k.sel.Avec && k.ErreurX <= 0 && k.ErreurY <= 0;
}

// Finds the waiting strokes of a display, adding an empty entry at first use. Adding one may move
// the others, so DessinePointsAttente creates them all before it keeps pointers to them.
TTraceurCourbe::TTraitsCourbe& TTraceurCourbe::TraitsDe(const TGUID& idf) {
    for (TTraitsCourbe& t : FTraitsDifferes)
        if (t.Idf == idf) return t;
    FTraitsDifferes.emplace_back();
    FTraitsDifferes.back().Idf = idf;
    return FTraitsDifferes.back();
}

// Adds the segment from point N - 1 to point N to the waiting strokes of a curve, merging those of
// one pixel column as TraceRapide does. Nothing is painted here for this segment, but strokes
// already waiting may be drawn first to keep the order between curves.
void TTraceurCourbe::DiffereSegment(TTraitsCourbe& t, const TContextePoint& k, int N, double xp, double yp,
                                    double xn, double yn) {
    const int P = std::max(N - 1, 0);
    if (!Fini(xp) || !Fini(yp) || !Fini(xn) || !Fini(yn)) return;
    const int x1 = k.e.X(xp), y1 = k.e.Y(yp), x2 = k.e.X(xn), y2 = k.e.Y(yn);
    // Zone() of both points, in one union.
    FZoneAttente.Joint({std::min(x1, x2) - 8, std::min(y1, y2) - 8, std::max(x1, x2) + 8, std::max(y1, y2) + 8});
    // A new colour or pane size: what waits is drawn as it was.
    if (t.Couleur.isValid() && (t.Couleur != k.couleur || t.W != k.W || t.H != k.H)) DessineTraits(true);
    t.Couleur = k.couleur;
    t.W = k.W;
    t.H = k.H;
    // The pixels these two points may touch (pen and caps included, ends beyond the pane held at
    // its borders): a curve whose waiting strokes may touch them is drawn first.
    auto Borne = [](int v, int m) { return std::clamp(v, -2, m + 2); };
    // An end far outside must not make a huge box that touches every other curve: in a pane 400
    // pixels wide, x = 100000 is held at 402.
    const int bx1 = Borne(x1, k.W), bx2 = Borne(x2, k.W), by1 = Borne(y1, k.H), by2 = Borne(y2, k.H);
    const TBoite boite{std::min(bx1, bx2) - 2, std::min(by1, by2) - 2, std::max(bx1, bx2) + 2, std::max(by1, by2) + 2};
    // The box tested covers the curve's waiting strokes as well as the new segment. DessineTraits
    // draws curve after curve and not in order of arrival, so two curves may wait together only
    // while their boxes don't touch.
    TBoite etendue = t.Boite;
    etendue.Joint(boite);
    for (const TTraitsCourbe& autre : FTraitsDifferes)
        if (&autre != &t && autre.Boite.Touche(etendue)) {
            DessineTraits(true);
            break;
        }
    // The column goes on only if this segment starts at the very point and pixel where the last
    // one ended. A skipped point, or a scale change that moved the pixel, starts a new column at
    // the first end.
    if (!(t.Ouvert && t.Dernier == P && t.Px == x1 && t.Py == y1)) {
        FermeColonne(t);
        t.Ouvert = true;
        t.Px = x1;
        t.Py = y1;
        t.Ymin = t.Ymax = y1;
    }
    if (x2 == t.Px) {
        t.Ymin = std::min(t.Ymin, y2);
        t.Ymax = std::max(t.Ymax, y2);
    } else {
        // The old column is closed before the joining segment is added, which keeps the strokes in
        // curve order; the new column then starts with the height of point N alone.
        FermeColonne(t);
        QLineF trait;
        if (Decoupe(x1, y1, x2, y2, k.W, k.H, trait)) t.Traits.push_back(trait);
        t.Ymin = t.Ymax = y2;
    }
    t.Px = x2;
    t.Py = y2;
    t.Dernier = N;
    t.Boite.Joint(boite);
    FTraitsEnAttente = true;
}

// Draws all that waits, or forgets it when `dessine` is false. Noted points come first because
// working them out adds strokes, which DessineTraits then draws or drops.
void TTraceurCourbe::TraitsDifferes(bool dessine) {
    if (dessine) {
        DessinePointsAttente();
    } else {
        FPointsAttente.clear();
        FCourbesAttente.clear();
        FDebutCourbesAttente = 0;
    }
    DessineTraits(dessine);
}

void TTraceurCourbe::DessineTraits(bool dessine) {
    if (!FTraitsEnAttente) return;
    // Cleared before the work, so that a call made again with nothing new returns at once.
    FTraitsEnAttente = false;
    TImageFlicker* centre = Flicker()->Centre;
    QPainter* c = dessine && centre ? &centre->PeintreDirect() : nullptr;
    for (TTraitsCourbe& t : FTraitsDifferes) {
        // Done even when the strokes are dropped: it brings the column back to its last point, so
        // the abandoned heights don't come back with the next segment.
        FermeColonne(t);
        if (c && !t.Traits.empty()) {
            TFctGraphique::PrepareStylo(*c, t.Couleur, 1);
            c->drawLines(t.Traits.data(), static_cast<int>(t.Traits.size()));
        }
        t.Traits.clear();
        t.Boite = TBoite();
    }
}

namespace {
// A curve's arrays held locked while a batch of its points is drawn.
struct TTableauxTenus {
    PSafeArray X = nullptr, Y = nullptr;
    int n = 0;
    TTableauxTenus() = default;
    // Not copyable: each object gives back the locks it took, and a copy would unlock the same
    // arrays a second time.
    TTableauxTenus(const TTableauxTenus&) = delete;
    TTableauxTenus& operator=(const TTableauxTenus&) = delete;
    ~TTableauxTenus() {
        if (X) X->Unlock();
        if (Y) Y->Unlock();
    }
    void Prend(const TAffichageSimple& a) {
        int32_t nx = 0, ny = 0;
        OleCheck(a.Cx1D->Get_NbData(&nx));
        OleCheck(a.Cy1D->Get_NbData(&ny));
        OleCheck(a.Cx1D->Get_Data(&X));
        // Each array is locked as soon as it is obtained, so if fetching the second one fails the
        // destructor still releases the first.
        if (X) X->Lock();
        OleCheck(a.Cy1D->Get_Data(&Y));
        if (Y) Y->Lock();
        // The count announced and the real length of the arrays may differ; the smallest of the
        // four keeps every index below n inside both arrays. It is 0 when either array is missing.
        n = X && Y ? std::min({nx, ny, X->Length(), Y->Length()}) : 0;
    }
};
} // namespace

// Works the noted points, in order of arrival, into waiting strokes for the curves that allow it
// and draws the others at once. Contexts and locked arrays are prepared once per curve, not once
// per point.
void TTraceurCourbe::DessinePointsAttente() {
    if (FPointsAttente.empty()) {
        FCourbesAttente.clear();
        FDebutCourbesAttente = 0;
        return;
    }
    // Taken out first: what the drawing calls back finds nothing waiting. The room of the list is
    // given back after.
    std::vector<TAffichageSimple> courbes;
    std::vector<TPointAttente> points;
    courbes.swap(FCourbesAttente);
    points.swap(FPointsAttente);
    FDebutCourbesAttente = 0;
    struct TRendLaPlace {
        std::vector<TPointAttente>& points;
        std::vector<TPointAttente>& liste;
        ~TRendLaPlace() {
            points.clear();
            // The emptied list is handed back for its capacity, on failure as well, but only if no
            // point was noted meanwhile: swapping then would lose those points.
            if (liste.empty()) liste.swap(points);
        }
    } rend{points, FPointsAttente};
    TImageFlicker* centre = Flicker()->Centre;
    if (!centre) return;
    FZoneDessin = QRect();
    FZoneAttente = TBoite();
    // Joins the two records of what was touched: FZoneAttente, filled by DiffereSegment, and
    // FZoneDessin for the points drawn at once.
    auto ZoneLot = [&] {
        const TBoite& z = FZoneAttente;
        if (!z.Vide()) FZoneDessin |= QRect(QPoint(z.x0, z.y0), QPoint(z.x1, z.y1));
        return FZoneDessin;
    };
    try {
        std::vector<TTableauxTenus> tableaux(courbes.size());
        std::vector<std::optional<TContextePoint>> contextes(courbes.size());
        std::vector<char> differables(courbes.size(), 0);
        for (size_t i = 0; i < courbes.size(); ++i) {
            tableaux[i].Prend(courbes[i]);
            differables[i] = Differable(courbes[i], contextes[i].emplace(Contexte(courbes[i])));
            if (differables[i]) TraitsDe(courbes[i].IDF);
        }
        // Every curve's waiting strokes are made above: their places stay.
        std::vector<TTraitsCourbe*> traits(courbes.size(), nullptr);
        for (size_t i = 0; i < courbes.size(); ++i)
            if (differables[i]) traits[i] = &TraitsDe(courbes[i].IDF);
        for (const TPointAttente& p : points) {
            const size_t i = static_cast<size_t>(p.Courbe);
            const TTableauxTenus& t = tableaux[i];
            const int N = p.N;
            // Points are noted by index and read only now; an index that no longer fits the
            // current arrays is dropped.
            if (N < 0 || N >= t.n) continue;
            const TAffichageSimple& a = courbes[i];
            const TContextePoint& k = *contextes[i];
            const double* X = t.X->Data();
            const double* Y = t.Y->Data();
            const int P = std::max(N - 1, 0);
            if (traits[i]) {
                DiffereSegment(*traits[i], k, N, X[P], Y[P], X[N], Y[N]);
            } else {
                // Drawn now: what waits is drawn first, in its order.
                DessineTraits(true);
                QPainter& c = centre->PeintreDirect();
                TFctGraphique::PrepareStylo(c, k.couleur, 1);
                TracePointN(c, a, k, N, P, N, X, Y, t.n, false);
            }
        }
    } catch (...) {
        // What was drawn before the failure still has to reach the screen.
        centre->DemandeAffichage(ZoneLot());
        throw;
    }
    // Strokes may still be waiting at this point. The requested area covers them, and
    // DessineTraits paints them later.
    centre->DemandeAffichage(ZoneLot());
}

// Draws the newest point of a curve with the segment leading to it. In direct mode with deferred
// drawing it is only noted; otherwise it is drawn at once, on the pane's direct painter or on
// layer 0.
void TTraceurCourbe::TraceDernierPointCourbe(const TAffichageSimple& a, const TParametreTrace&, int PointN,
                                             bool direct) {
    TImageFlicker* centre = Flicker()->Centre;
    if (!centre || !a.Cy || !a.Cx) return;
    if (direct && centre->DessinDiffere) {
        // Hundreds of thousands a second during an acquisition: noted, drawn at the next turn.
        size_t k = FDebutCourbesAttente;
        while (k < FCourbesAttente.size() && FCourbesAttente[k].IDF != a.IDF) ++k;
        // The display is copied once per curve and the points refer to it by position, which stays
        // right when the list grows. The search starts at FDebutCourbesAttente, so copies noted
        // before that mark are not reused.
        if (k == FCourbesAttente.size()) FCourbesAttente.push_back(a);
        FPointsAttente.push_back({static_cast<int>(k), PointN});
        // Without turns (events not pumped), the list is worked into strokes now and then.
        if (FPointsAttente.size() >= 65536) DessinePointsAttente();
        centre->DemandeTour();
        return;
    }
    // The layer's painter exists only outside direct mode, where the pane supplies its own; it
    // ends with this function.
    std::optional<QPainter> propre;
    if (!direct) {
        QImage* calque = centre->GetCalque(0);
        if (!calque) return;
        propre.emplace(calque);
    }
    QPainter& c = direct ? centre->PeintreDirect() : *propre;
    FZoneDessin = QRect();
    FManagerPointeurData.OuvrirPXetPY(a, false);
    try {
        PtrTab2 PX = nullptr, PY = nullptr;
        FManagerPointeurData.FournirPXetPY(a, PX, PY);
        int32_t nx = 0, ny = 0;
        OleCheck(a.Cx1D->Get_NbData(&nx));
        OleCheck(a.Cy1D->Get_NbData(&ny));
        const int n = std::min(nx, ny);
        if (PX && PY && PointN >= 0 && PointN < n) {
            // Drawn now: what waits is drawn first, in its order.
            if (direct) TraitsDifferes(true);
            const TContextePoint k = Contexte(a);
            TFctGraphique::PrepareStylo(c, k.couleur, 1);
            // The next index is given as the point itself since none follows yet, so a bar without
            // a zero point takes the width before it.
            TracePointN(c, a, k, PointN, std::max(PointN - 1, 0), PointN, PX, PY, n, false);
        }
    } catch (...) {
        FManagerPointeurData.FermerPXetPY(a);
        // The area is requested on failure too, after the arrays are closed, so that anything
        // already painted gets shown.
        if (direct) centre->DemandeAffichage(FZoneDessin);
        throw;
    }
    FManagerPointeurData.FermerPXetPY(a);
    if (direct) centre->DemandeAffichage(FZoneDessin);
}
