/*
 * Draws the curves placed on one graph sheet, works out axis ranges that fit them, and passes
 * additions to or removals from the display list on to the document. A full redraw converts each
 * display into a record of Tab_AffichageSimple, analyses the records together, then draws them.
 * Live points reuse those records through the cache FDerniersPoints, whose indexes are valid only
 * until the table is rebuilt, so redraws and changes of the displays empty it first. Ranges travel
 * as pairs of doubles in which NaN means that no bound is known. The selected curve and display
 * are held as identifiers and looked up at each use.
 */
#include "app/graph/gestioncourbes.h"
#include "app/graph/tangente.h"

#include "app/graph/feuillegraphique.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/traceurgrille.h"
#include "app/graph/unitesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "shared/affichages.h"
#include "shared/unites.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// Compared as text with the result of GUIDToString, so braces and letter case must match what that
// function writes.
const char* const TexteUniteTemps = "{69405710-DA29-48F9-BF51-15267642CEF1}";

// NaN stands for "no value yet" and loses to any number; the result is NaN only when both are.
// Ranges can thus start at NaN and grow display by display. The a == a test is false for NaN
// alone.
double MinSansNan(double a, double b) {
    return (a == a && (b != b || a <= b)) ? a : b;
}
double MaxSansNan(double a, double b) {
    return (a == a && (b != b || a >= b)) ? a : b;
}
// Reads one numeric property through a pointer to its getter. The result starts as NaN, so a
// getter that writes nothing gives "unknown" rather than zero.
double Lit(HRESULT (ICourbe1D::*f)(double*) noexcept, ICourbe1D* v) {
    double r = NaNGraphe();
    OleCheck((v->*f)(&r));
    return r;
}
int32_t NbSansNan(ICourbe1D* v) {
    int32_t n = 0;
    OleCheck(v->NbDataSansNan(&n));
    return n;
}
int32_t NbData(ICourbe1D* v) {
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    return n;
}
// Trimmed and upper-cased through QString so that accented letters are handled too; used to
// compare names regardless of case.
std::string Majuscules(std::string s) {
    return QString::fromStdString(s).trimmed().toUpper().toStdString();
}
} // namespace

TGestionCourbes::TGestionCourbes(TFeuilleGraphique* f) : TOutilsDeBase(f) {}

// Finds the display in two steps, curve to display identifier, then identifier to object. The
// result is null when there is no display manager or when the curve is not on this graph, and
// callers must test it.
ComPtr<IAffichage> TGestionCourbes::AffichageDe(const TGUID& courbe) const {
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<IAffichage> a;
    if (!aff) return a;
    TGUID id{};
    OleCheck(aff->RechercherAffichage(FFeuilleGraphique->IDF(), courbe, &id));
    if (id.IsNull()) return a;
    OleCheck(aff->Get_AffichageParIDF(id, a.Put()));
    return a;
}

// Compares the records with one another, so it must run once they are all converted. It decides
// whether the abscissas share one name and one unit, marks curves of the same name if asked, and
// updates the sheet's FAbscisseTemporel.
void TGestionCourbes::AnalyseAbscisses(TTab_AffichageSimple& tab, TParametreTrace& p, bool marquerHomonymes) {
    p.NomX_Unique = true;
    p.UniteX_Unique = true;
    // Only records with both a curve and an abscissa count. These are pointers into tab, which
    // must not be resized while they are in use.
    std::vector<TAffichageSimple*> part;
    for (TAffichageSimple& a : tab)
        if (a.Cy && a.Cx) part.push_back(&a);
    // Comparing each record with the first is enough to tell whether all are equal. With one
    // record or none, both flags stay true.
    for (size_t i = 1; i < part.size(); ++i) {
        if (Majuscules(part[i]->NomXShort) != Majuscules(part[0]->NomXShort)) p.NomX_Unique = false;
        if (part[i]->UniteX != part[0]->UniteX) p.UniteX_Unique = false;
    }
    auto Marque = [](TAffichageSimple& a) {
        int32_t idx = 0;
        ComPtr<ICourbe1D> y;
        OleCheck(a.Cy->Get_Y(y.Put()));
        OleCheck(y->Get_NumeroIndex(&idx));
        // PosUniteY counts from 1. With "U (V)", position 3 and index 2, the name becomes "U
        // {2}(V)". A position of 0 puts the mark in front, and one past the end puts it last.
        const size_t pos = static_cast<size_t>(std::max(0, a.PosUniteY - 1));
        const std::string debut = a.NomY.substr(0, std::min(pos, a.NomY.size()));
        const std::string fin = pos < a.NomY.size() ? a.NomY.substr(pos) : std::string();
        a.NomY = debut + "{" + std::to_string(idx) + "}" + fin;
    };
    for (size_t j = 0; marquerHomonymes && j < part.size(); ++j) {
        bool un = false;
        // The plain name is copied because part[j] is marked only after its homonyms, the
        // comparison needing the unmarked text. Marked names no longer equal the plain one: of
        // three curves named "U", the first pass marks all three.
        const std::string nomJ = part[j]->NomY;
        for (size_t k = j + 1; k < part.size(); ++k)
            if (part[k]->NomY == nomJ) {
                Marque(*part[k]);
                un = true;
            }
        if (un) Marque(*part[j]);
    }
    FFeuilleGraphique->FAbscisseTemporel =
        !part.empty() && p.NomX_Unique && p.UniteX_Unique && GUIDToString(part[0]->UniteX) == TexteUniteTemps;
    // An empty name when the abscissas differ in name or unit, since no single title would suit
    // them all.
    p.NomX = (!part.empty() && p.NomX_Unique && p.UniteX_Unique) ? part[0]->NomXSimple : std::string();
}

// With UniquementNom the curves already in the centre pane stay and only the names in the top pane
// are erased. Conversion and drawing are separate loops because the name marks and the common
// abscissa depend on all the records.
void TGestionCourbes::TraceLesCourbes(bool UniquementNom, const std::string& Liste) {
    TTraceurCourbe* t = FFeuilleGraphique->TraceurCourbe();
    t->InitTraceNCourbes();
    TImageFlicker* centre = Flicker()->Centre;
    if (!UniquementNom && centre) centre->EffaceCalque(0);
    if (TImageFlicker* haut = Flicker()->Haut) haut->EffaceCalqueDefaut();
    ComPtr<IAffichages> aff = ManagerAffichages();
    const TGUID g = FFeuilleGraphique->IDF();
    // Stays 0 without a display manager, so the loop below never uses a null one.
    int32_t n = 0;
    if (aff) OleCheck(aff->NbAffichage(g, &n));
    if (n == 0) FFeuilleGraphique->FAbscisseTemporel = false;
    TTraceurGrille* grille = FFeuilleGraphique->TraceurGrille();
    fParametreAffichage = TParametreTrace();
    // The powers of ten currently used by the grid are copied into the parameters, so the
    // conversion and the drawing work with the same ones as the axes.
    fParametreAffichage.PowerY1 = grille->fDeltapowerY1;
    fParametreAffichage.PowerY2 = grille->fDeltapowerY2;
    fParametreAffichage.PowerX = grille->fDeltapowerX;
    fParametreAffichage.ListeCourbeUniquementRafraichitNom = Liste;
    fParametreAffichage.RafraichitQueLesNom = UniquementNom;
    // Must come before the table is replaced: the cached entries hold indexes into the old one.
    OublieDerniersPoints();
    Tab_AffichageSimple.assign(static_cast<size_t>(n), TAffichageSimple());
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(aff->Get_AffichageGraphique(g, i, a.Put()));
        // A display that cannot be had leaves its record empty, which keeps table positions equal
        // to display numbers; the Cy and Cx test skips it when drawing.
        if (a) t->Conversion(a.Get(), fParametreAffichage, Tab_AffichageSimple[static_cast<size_t>(i)]);
    }
    AnalyseAbscisses(Tab_AffichageSimple, fParametreAffichage, true);
    for (const TAffichageSimple& a : Tab_AffichageSimple)
        if (a.Cy && a.Cx) t->TraceCourbe(a, fParametreAffichage);
    if (t->TracePrincipalePlus) t->AfficherPrincipalePlus();
    if (t->TraceSecondairePlus) t->AfficherSecondairePlus();
    t->TraceNomAbscisse(fParametreAffichage.NomX);
}

// Call it before any change to the displays or their abscissas. The tracer is told as well,
// because it keeps records of its own for the points being added.
void TGestionCourbes::OublieDerniersPoints() {
    FDerniersPoints.clear();
    FFeuilleGraphique->TraceurCourbe()->NouveauxEnregistrements();
}

void TGestionCourbes::TraceLesDernierPoint(const std::string& aIDF, int N) {
    // Hundreds of thousands of points a second arrive during an acquisition: the display and the
    // record of a curve are looked up at its first point only, until the next full redraw or a
    // change in the number of the graph's displays (one placed or removed meanwhile), counted at
    // the first point of each batch drawn together.
    TTraceurCourbe* traceur = FFeuilleGraphique->TraceurCourbe();
    if (!traceur->PointsEnAttente()) {
        ComPtr<IAffichages> aff = ManagerAffichages();
        if (!aff) return;
        int32_t nombre = 0;
        OleCheck(aff->NbAffichage(FFeuilleGraphique->IDF(), &nombre));
        // Both the graph and the count are compared, since the sheet may have taken another
        // identifier with the same number of displays.
        if (FDerniersPointsGraphe != FFeuilleGraphique->IDF() || nombre != FDerniersPointsNombre) {
            OublieDerniersPoints();
            FDerniersPointsGraphe = FFeuilleGraphique->IDF();
            FDerniersPointsNombre = nombre;
        }
    }
    auto it = std::find_if(FDerniersPoints.begin(), FDerniersPoints.end(),
                           [&](const TDernierPoint& d) { return d.Courbe == aIDF; });
    if (it == FDerniersPoints.end()) {
        // Index is a position in Tab_AffichageSimple when 0 or more, -2 when the record is the
        // entry's own Propre, and -1 when there is nothing to draw.
        TDernierPoint d;
        d.Courbe = aIDF;
        if (ComPtr<IAffichage> a = AffichageDe(TFctGuid::StringToGuidSecurise(aIDF))) {
            TGUID ida{};
            OleCheck(a->Get_IDF(&ida));
            for (size_t i = 0; i < Tab_AffichageSimple.size(); ++i) {
                const TAffichageSimple& e = Tab_AffichageSimple[i];
                if (e.IDF == ida && e.Cy && e.Cx) d.Index = static_cast<int>(i);
            }
            if (d.Index < 0) {
                // A display newer than the last full redraw. Names are not drawn here: the stored
                // names keep their index marks as they are, and the analysis of the abscissas is
                // that of the stored records.
                TParametreTrace p;
                FFeuilleGraphique->TraceurCourbe()->Conversion(a.Get(), p, d.Propre);
                AnalyseAbscisses(Tab_AffichageSimple, p, false);
                d.Index = -2;
            }
        }
        // A curve absent from this graph is recorded too, so its next points stop at the -1 test
        // without another search in the document. Adding to the vector invalidates the iterator,
        // hence the new one taken just after.
        FDerniersPoints.push_back(std::move(d));
        it = std::prev(FDerniersPoints.end());
    }
    if (it->Index == -1) return;
    const TAffichageSimple& r =
        it->Index >= 0 ? Tab_AffichageSimple[static_cast<size_t>(it->Index)] : it->Propre;
    traceur->TraceDernierPointCourbe(r, TParametreTrace(), N, true);
}

void TGestionCourbes::TraceNomAbscisse(const std::string& aTexte) {
    FFeuilleGraphique->TraceurCourbe()->TraceNomAbscisse(aTexte);
}

// Gives the smallest height an axis should span for this curve, so that a signal flickering by a
// few steps does not fill the graph. It is based on the smallest non-zero step between
// neighbouring points, or on the sensor's LSB. The given extremes are used when they are numbers,
// the curve's own otherwise.
double TGestionCourbes::DeltaMinimumPourCalibrage(ICourbe1D* V, double aMini, double aMaxi) {
    PSafeArray data = nullptr;
    OleCheck(V->Get_Data(&data));
    const int32_t n = NbData(V);
    double dmin = NaNGraphe();
    {
        TSafeArrayLock verrou(data);
        const double* v = data ? data->Data() : nullptr;
        // Never reads past the array, even if the curve announces more points than it holds.
        const int32_t m = data ? std::min<int32_t>(n, data->Length()) : 0;
        for (int32_t i = 1; i < m; ++i) {
            // A step next to a missing value counts as 0 and is ignored, as are equal neighbours;
            // dmin therefore stays NaN for a constant curve.
            double d = (v[i] == v[i] && v[i - 1] == v[i - 1]) ? std::fabs(v[i] - v[i - 1]) : 0;
            if (d < 1e-300) d = 0;
            if (d != 0 && (dmin != dmin || d < dmin)) dmin = d;
        }
    }
    const double lsb = Lit(&ICourbe1D::Get_LSB, V);
    // The LSB replaces the measured step unless that step is a thousandth of it or less. With an
    // LSB of 0.01, steps of 0.05 and 0.005 both give 0.01.
    if (lsb == lsb && dmin == dmin && 1000 * dmin > lsb) dmin = lsb;
    // A constant curve: a fifth of its value, by magnitude (a negative constant must not give a
    // negative range, which would leave its axis degenerate).
    const double mini = aMini == aMini ? aMini : Lit(&ICourbe1D::Get_DataMin, V);
    if (dmin != dmin) return std::fabs(mini) * 20 / 100;
    // Number of steps the curve spans; the fewer there are, the wider the minimum. Over more than
    // 10 points from 5.00 to 5.02 in steps of 0.01, r is about 2 and the minimum is 100 × 0.01 =
    // 1.
    const double r = ((aMaxi == aMaxi ? aMaxi : Lit(&ICourbe1D::Get_DataMax, V)) - mini) / dmin;
    if (n <= 10) return dmin;
    if (r < 4 && dmin > 1) return 0.1;
    if (r < 4) return 100 * dmin;
    if (r < 6) return 60 * dmin;
    if (r < 8) return 40 * dmin;
    if (r < 10) return 20 * dmin;
    return dmin;
}

// Widens the range around its middle when it is too narrow and otherwise leaves it alone: 5.00 to
// 5.02 with a minimum of 1 becomes 4.51 to 5.51.
void TGestionCourbes::AppliqueDeltaMinimumPourCalibrage(ICourbe1D* V, double& aYmin, double& AYmax, double aMini,
                                                        double aMaxi) {
    const double d = DeltaMinimumPourCalibrage(V, aMini, aMaxi);
    if (std::fabs(AYmax - aYmin) >= d) return;
    const double c = (AYmax + aYmin) / 2;
    aYmin = c - d / 2;
    AYmax = c + d / 2;
}

// Gathers the range of each ordinate and of the abscissa over the graph's displays, then writes
// them back with a margin on the ordinates. The arguments are also inputs when only an increase is
// allowed. Without a manager or a display they are left unchanged; an axis for which nothing was
// found comes back as NaN, which the caller must handle.
void TGestionCourbes::CalibrageGlobal(double& aXMin, double& aXMax, double& aYMin, double& aYMax, double& aY2Min,
                                      double& aY2Max, bool AvecPlageCapteur, bool UniquementAugmentation,
                                      bool UniquementAugmentationX, bool ForcePlageCapteur, bool aAbscisse,
                                      bool aPrincipale, bool aSecondaire) {
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!aff || !courbes) return;
    const TGUID g = FFeuilleGraphique->IDF();
    int32_t n = 0;
    OleCheck(aff->NbAffichage(g, &n));
    if (n == 0) return;
    const double nan = NaNGraphe();
    double lo1 = nan, hi1 = nan, lo2 = nan, hi2 = nan;
    if (UniquementAugmentation) {
        // Takes off the margin added at the end, or repeated calls would widen the axis each time.
        // Data from 0 to 100 gives -4 to 104; that height of 108 divided by 27 is 4, which
        // restores 0 to 100.
        const double m1 = (aYMax - aYMin) / 27, m2 = (aY2Max - aY2Min) / 27;
        lo1 = aYMin + m1;
        hi1 = aYMax - m1;
        lo2 = aY2Min + m2;
        hi2 = aY2Max - m2;
    }
    // No margin is removed here because none is added to the abscissa at the end.
    double loX = UniquementAugmentationX ? aXMin : nan, hiX = UniquementAugmentationX ? aXMax : nan;
    ComPtr<IUnites> unites = ManagerUnites();
    {
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IAffichage> a;
            OleCheck(aff->Get_AffichageGraphique(g, i, a.Put()));
            if (!a) continue;
            WordBool princ = 0, isX = 0, isY = 0;
            TGUID cy{}, cx{};
            OleCheck(a->Get_OrdonneePrincipale(&princ));
            OleCheck(a->Get_IDFCourbe2D(&cy));
            OleCheck(a->Get_IDFAbscisee(&cx));
            OleCheck(a->Get_IDFCourbe2D_IsX(&isX));
            OleCheck(a->Get_IDFAbscisee_IsY(&isY));
            // Only the bounds asked for are worked out: a display adds to the abscissa and its ordinate.
            if (!aAbscisse && !(princ ? aPrincipale : aSecondaire)) continue;
            // References to the bounds of the display's own ordinate, so everything below serves
            // both axes.
            double& lo = princ ? lo1 : lo2;
            double& hi = princ ? hi1 : hi2;
            // A view of the display: abscissa variable as X, shown variable as Y.
            ComPtr<ICourbe2D> cY, cX;
            courbes->RechercherCourbeParIDF(cy, cY.Put());
            courbes->RechercherCourbeParIDF(cx, cX.Put());
            if (!cY || !cX) continue;
            // A tangent follows the scale; it never makes it.
            TGUID classe{};
            OleCheck(cY->Get_ClassDeCourbe(&classe));
            if (classe == kClasseTangente) continue;
            ComPtr<ICourbe1D> Y, X;
            // Either variable of a 2-D curve can be shown on either axis, so the flags choose
            // which one plays Y and which one X.
            OleCheck(isX ? cY->Get_X(Y.Put()) : cY->Get_Y(Y.Put()));
            OleCheck(isY ? cX->Get_Y(X.Put()) : cX->Get_X(X.Put()));
            if (!X || !Y) continue;
            std::string s;
            OleCheck(isY ? cX->Get_IDFCapteur(&s) : cX->Get_IDFCapteurX(&s));
            int32_t prefixe = PREFIXE_AUCUN;
            OleCheck(Y->Get_PrefixeUnite(&prefixe));
            // Brings values to the base unit so that curves with different prefixes can share an
            // axis: with a power of -3, 250 counts as 0.25.
            const double f = std::pow(10.0, PuissancePrefixe(unites.Get(), prefixe));
            const int32_t nx = NbData(X.Get()), ny = NbData(Y.Get());
            const int32_t ncom = std::min(nx, ny);
            // Counts over the common length only (the longer variable is cut in the document's view).
            const bool avecNombre = NbSansNan(Y.Get()) > 0;
            const double yMin = Lit(&ICourbe1D::Get_DataMin, Y.Get()), yMax = Lit(&ICourbe1D::Get_DataMax, Y.Get());
            // When the abscissa is not asked for, zeros take the place of its extremes so that the
            // NaN test below does not reject the display.
            const double xMin = aAbscisse ? Lit(&ICourbe1D::Get_DataMin, X.Get()) : 0;
            const double xMax = aAbscisse ? Lit(&ICourbe1D::Get_DataMax, X.Get()) : 0;
            // A curve holding nothing but zeros is treated as not measured yet: its values do not
            // set the ordinate, and the sensor range can serve instead.
            const bool z = avecNombre && yMin == 0 && yMax == 0;
            if (ForcePlageCapteur) {
                const double ca = Lit(&ICourbe1D::Get_MinPlageCapteur, Y.Get()), cb = Lit(&ICourbe1D::Get_MaxPlageCapteur, Y.Get());
                if (ca == ca && cb == cb) {
                    lo = MinSansNan(ca, lo);
                    hi = MaxSansNan(cb, hi);
                }
            }
            double zh = nan;
            OleCheck(cY->Get_PointZeroHisto(&zh));
            if (avecNombre && !z && ncom > 0 && yMin == yMin && yMax == yMax && xMin == xMin && xMax == xMax) {
                lo = MinSansNan(yMin * f, lo);
                hi = MaxSansNan(yMax * f, hi);
                int32_t style = 0;
                ComPtr<ICourbe1D> yy;
                OleCheck(cY->Get_Y(yy.Put()));
                OleCheck(yy->Get_Style(&style));
                // For these two styles the range is stretched to reach zero: 3 to 8 becomes 0 to
                // 8, and -8 to -3 becomes -8 to 0.
                if ((style == 6 || style == 8) && lo == lo && hi == hi) {
                    if (lo > 0 && hi > 0) lo = 0;
                    if (lo < 0 && hi < 0) hi = 0;
                }
                AppliqueDeltaMinimumPourCalibrage(Y.Get(), lo, hi, yMin, yMax);
                // The histogram's zero point can extend the abscissa to the left; when it is NaN,
                // MinSansNan ignores it.
                loX = MinSansNan(MinSansNan(zh, xMin), loX);
                hiX = MaxSansNan(xMax, hiX);
            } else if (AvecPlageCapteur) {
                double ca = Lit(&ICourbe1D::Get_MinPlageCapteur, Y.Get()), cb = Lit(&ICourbe1D::Get_MaxPlageCapteur, Y.Get());
                // One missing bound is enough to drop both, so that a sensor limit is never paired
                // with a default one.
                if (ca != ca || cb != cb) {
                    ca = ReglagesGraphe().PlageCapteurMinDefaut;
                    cb = ReglagesGraphe().PlageCapteurMaxDefaut;
                }
                lo = MinSansNan(ca, lo);
                hi = MaxSansNan(cb, hi);
                loX = Lit(&ICourbe1D::Get_MinPlageCapteur, X.Get());
                hiX = Lit(&ICourbe1D::Get_MaxPlageCapteur, X.Get());
                if ((loX != loX || hiX != hiX) && s == "Entree") {
                    loX = ReglagesGraphe().PlageCapteurMinDefaut;
                    hiX = ReglagesGraphe().PlageCapteurMaxDefaut;
                }
                if (z && nx > 0 && xMin == xMin && xMax == xMax) {
                    loX = MinSansNan(MinSansNan(zh, xMin), loX);
                    hiX = MaxSansNan(xMax, hiX);
                }
            }
        }
    }
    // Half a range is of no use to an axis, so one unknown bound makes both unknown.
    if (loX != loX || hiX != hiX) {
        aXMin = aXMax = nan;
    } else {
        aXMin = loX;
        aXMax = hiX;
    }
    auto Marge = [&](double lo, double hi, double& mn, double& mx) {
        if (lo != lo || hi != hi) {
            mn = mx = nan;
            return;
        }
        // Four percent on each side, and at least 1e-6 so that a constant curve still gets an axis
        // of non-zero height. The negated test also replaces a NaN margin.
        double M = std::fabs(hi - lo) * 0.04;
        if (!(M > 1e-6)) M = 1e-6;
        mn = lo - M;
        mx = hi + M;
    };
    Marge(lo1, hi1, aYMin, aYMax);
    Marge(lo2, hi2, aY2Min, aY2Max);
}

// Fits the axes to the selected curve alone, from its data and without sensor ranges or a minimum
// height. The arguments are left unchanged when there is no selection, when the curve is not on
// this graph, or when either variable is empty, so the caller must give them a value beforehand.
void TGestionCourbes::CalibreCourbeSelectionne(double& aXMin, double& aXMax, double& aYMin, double& aYMax) {
    ComPtr<ICourbe2D> sel = GetCourbeSelectionne();
    if (!sel) return;
    TGUID idc{};
    OleCheck(sel->Get_IDF(&idc));
    ComPtr<IAffichage> a = AffichageDe(idc);
    if (!a) return;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    WordBool isX = 0, isY = 0;
    TGUID cx{};
    OleCheck(a->Get_IDFAbscisee(&cx));
    OleCheck(a->Get_IDFCourbe2D_IsX(&isX));
    OleCheck(a->Get_IDFAbscisee_IsY(&isY));
    ComPtr<ICourbe2D> cX;
    courbes->RechercherCourbeParIDF(cx, cX.Put());
    if (!cX) return;
    ComPtr<ICourbe1D> Y, X;
    OleCheck(isX ? sel->Get_X(Y.Put()) : sel->Get_Y(Y.Put()));
    OleCheck(isY ? cX->Get_Y(X.Put()) : cX->Get_X(X.Put()));
    if (!X || !Y || NbData(X.Get()) == 0 || NbData(Y.Get()) == 0) return;
    int32_t prefixe = PREFIXE_AUCUN;
    OleCheck(Y->Get_PrefixeUnite(&prefixe));
    ComPtr<IUnites> unites = ManagerUnites();
    const double f = std::pow(10.0, PuissancePrefixe(unites.Get(), prefixe));
    double zh = NaNGraphe();
    OleCheck(sel->Get_PointZeroHisto(&zh));
    const double xMax = Lit(&ICourbe1D::Get_DataMax, X.Get());
    const double x0 = MinSansNan(zh, Lit(&ICourbe1D::Get_DataMin, X.Get()));
    double y0 = Lit(&ICourbe1D::Get_DataMin, Y.Get()), y1 = Lit(&ICourbe1D::Get_DataMax, Y.Get());
    int32_t style = 0;
    ComPtr<ICourbe1D> yy;
    OleCheck(sel->Get_Y(yy.Put()));
    OleCheck(yy->Get_Style(&style));
    if ((style == 6 || style == 8) && y0 == y0 && y1 == y1) {
        if (y0 > 0 && y1 > 0) y0 = 0;
        if (y0 < 0 && y1 < 0) y1 = 0;
    }
    // The margin is worked out in the curve's own unit and scaled with the bounds: 0 to 50 with a
    // factor of 0.001 has a margin of 2 and gives -0.002 to 0.052.
    const double My = MaxSansNan(1e-6, std::fabs(y1 - y0) * 0.04);
    // The abscissa is fitted exactly, except when its bounds are equal; it then gets a tiny width
    // so the axis is not degenerate.
    const double Mx = (xMax == x0 || xMax != xMax || x0 != x0) ? 1e-6 : 0;
    aXMin = x0 - Mx;
    aXMax = xMax + Mx;
    aYMin = (y0 - My) * f;
    aYMax = (y1 + My) * f;
}

bool TGestionCourbes::CourbePresente(const std::string& aIDFCourbe2D) {
    ComPtr<IAffichages> aff = ManagerAffichages();
    if (!aff) return false;
    TGUID id{};
    OleCheck(aff->RechercherAffichage(FFeuilleGraphique->IDF(), TFctGuid::StringToGuidSecurise(aIDFCourbe2D), &id));
    return !id.IsNull();
}

// False also means that the curve is not on this graph; use CourbePresente to tell this from a
// curve on the secondary ordinate.
bool TGestionCourbes::CourbeSurOrdonnePrincipale(const std::string& aIDF) {
    ComPtr<IAffichage> a = AffichageDe(TFctGuid::StringToGuidSecurise(aIDF));
    if (!a) return false;
    WordBool p = 0;
    OleCheck(a->Get_OrdonneePrincipale(&p));
    return p != 0;
}

// The document deletes by position, so the display identifier is first turned into an index. That
// index starts at -1, and a negative one means there is nothing to delete.
void TGestionCourbes::RetireCourbe(const std::string& aIDFCourbe2D) {
    OublieDerniersPoints();
    ComPtr<IAffichages> aff = ManagerAffichages();
    if (!aff) return;
    TGUID id{};
    OleCheck(aff->RechercherAffichage(FFeuilleGraphique->IDF(), TFctGuid::StringToGuidSecurise(aIDFCourbe2D), &id));
    int32_t i = -1;
    OleCheck(aff->IndexIDF(id, &i));
    if (i >= 0) OleCheck(aff->Supprime(i));
}

void TGestionCourbes::RetireCourbeSelectionne() {
    if (fCourbeSelectionne.IsNull()) return;
    RetireCourbe(GUIDToString(fCourbeSelectionne));
}

void TGestionCourbes::ViderLesCourbes() {
    // The cached records refer to displays about to disappear, so they are dropped before the
    // document is changed.
    OublieDerniersPoints();
    if (ComPtr<IAffichages> aff = ManagerAffichages()) OleCheck(aff->RetirerGraphique(FFeuilleGraphique->IDF()));
}

void TGestionCourbes::AbscisseDifferente(const std::string& aIDFAbscisse, bool aIDF_ISx) {
    // Cached records still hold the previous abscissa, and the number of displays need not change
    // here, so the check in TraceLesDernierPoint could not be relied on to drop them.
    OublieDerniersPoints();
    if (ComPtr<IAffichages> aff = ManagerAffichages())
        OleCheck(aff->AbscisseDifferente(FFeuilleGraphique->IDF(), TFctGuid::StringToGuidSecurise(aIDFAbscisse),
                                         ToWordBool(aIDF_ISx)));
}

void TGestionCourbes::RetireAbscisseDifferente() {
    OublieDerniersPoints();
    if (ComPtr<IAffichages> aff = ManagerAffichages()) OleCheck(aff->RetireAbscisseDifferente(FFeuilleGraphique->IDF()));
}

// The curve is searched for again at each call, so one deleted since its selection gives null
// instead of a stale object.
ComPtr<ICourbe2D> TGestionCourbes::GetCourbeSelectionne() const {
    ComPtr<ICourbe2D> c;
    if (fCourbeSelectionne.IsNull()) return c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes())
        if (m->RechercherCourbeParIDF(fCourbeSelectionne, c.Put()) != S_OK) c = nullptr;
    return c;
}

// Passing null clears the selection. Only the identifier is kept, so selecting a curve does not
// keep it alive.
void TGestionCourbes::SetCourbeSelectionne(ICourbe2D* v) {
    fCourbeSelectionne = GUID_NULL;
    if (v) OleCheck(v->Get_IDF(&fCourbeSelectionne));
}

ComPtr<IAffichage> TGestionCourbes::GetAffichageSelectionne() const {
    ComPtr<IAffichage> a;
    if (fAffichageSelectionne.IsNull()) return a;
    if (ComPtr<IAffichages> m = ManagerAffichages())
        if (m->Get_AffichageParIDF(fAffichageSelectionne, a.Put()) != S_OK) a = nullptr;
    return a;
}

// Independent of the selected curve: setting one does not update the other, so a caller that needs
// both must set both.
void TGestionCourbes::SetAffichageSelectionne(IAffichage* v) {
    fAffichageSelectionne = GUID_NULL;
    if (v) OleCheck(v->Get_IDF(&fAffichageSelectionne));
}
