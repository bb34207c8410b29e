// Calibration of a graph's axes on its curves (operations of the graph sheet).
#include "app/graph/feuillegraphique.h"
#include "app/graph/gestioncourbes.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/tangente.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "shared/affichages.h"
#include "shared/courbes.h"

#include <array>
#include <cmath>
#include <sstream>

namespace {
// Relies on NaN being the one value that differs from itself, so this is false for NaN and true
// for every other double, infinities included.
bool Nombre(double v) {
    return v == v;
}
// Curve GUID texts of a list, one a line.
std::vector<std::string> Lignes(const std::string& t) {
    std::vector<std::string> r;
    std::istringstream in(t);
    std::string l;
    // Trailing carriage returns and spaces are cut before the emptiness test, so "A \r\n\r\nB"
    // gives the two entries A and B. A text with nothing but blank lines gives an empty list,
    // which CalibrageX and CalibrageCourbe take as "no filter".
    while (std::getline(in, l)) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        if (!l.empty()) r.push_back(l);
    }
    return r;
}
// Calls the getter passed as a member pointer. The result starts as NaN, so a getter that succeeds
// without writing a value reads as "unknown" for Nombre. The curve must not be null, since it is
// dereferenced without a test.
double Lit(HRESULT (ICourbe1D::*f)(double*) noexcept, ICourbe1D* v) {
    double r = NaNGraphe();
    OleCheck((v->*f)(&r));
    return r;
}
} // namespace

// Keeps the current ranges for AnnulerCalibrage, so it has to run before the first ModifiePlage
// call of an operation; afterwards it would record the new ranges.
void TFeuilleGraphique::MemoriseBornes() {
    FMemorisationCalibrer.Memorise(Plages());
}

ComPtr<IAffichage> TFeuilleGraphique::AffichageDe(const TGUID& courbe) {
    return FGestionCourbes->AffichageDe(courbe);
}

// One displayed curve is enough. An empty list gives false, which is why the callers test for an
// empty list separately.
bool TFeuilleGraphique::CourbeListeeAffichee(const std::string& Tempo) {
    for (const std::string& l : Lignes(Tempo))
        if (FGestionCourbes->CourbePresente(l)) return true;
    return false;
}

// Common path of the calibrations on data: the current bounds go to the curve manager, come back
// adjusted, and are applied axis by axis for the axes asked for. A bound that comes back as NaN
// leaves its axis alone.
void TFeuilleGraphique::Calibrage(bool Abscisse, bool OrdonneePrincipale, bool OrdonneeSecondaire,
                                  bool AvecPlageCapteur, bool UniquementAugmentation, bool aMargeX,
                                  bool UniquementAugmentationX, bool aForcePlageCapteur) {
    MemoriseBornes();
    ComPtr<IAffichages> aff = ManagerAffichages();
    int32_t n = 0;
    // Without a manager the count stays 0 and the method ends here, with no range changed and
    // nothing redrawn.
    if (aff) OleCheck(aff->NbAffichage(FIDF, &n));
    if (n == 0) return;
    double xmin = MinAbscisse(), xmax = MaxAbscisse(), ymin = MinOrdonneePrincipale(), ymax = MaxOrdonneePrincipale();
    double y2min = MinOrdonneeSecondaire(), y2max = MaxOrdonneeSecondaire();
    // Snapshot compared with the final bounds further down, to tell whether a redraw is needed.
    const std::array<double, 6> avant{xmin, xmax, ymin, ymax, y2min, y2max};
    FGestionCourbes->CalibrageGlobal(xmin, xmax, ymin, ymax, y2min, y2max, AvecPlageCapteur, UniquementAugmentation,
                                     UniquementAugmentationX, aForcePlageCapteur, Abscisse, OrdonneePrincipale,
                                     OrdonneeSecondaire);
    if (Abscisse && Nombre(xmin) && Nombre(xmax)) {
        if (aMargeX) {
            // The margin is 5 % of the span on each side: 0 to 10 becomes -0.5 to 10.5. The floor
            // of 1e-6 keeps the margin above zero when all the points share one abscissa, so the
            // range still gets a width.
            double span = std::fabs(xmax - xmin);
            if (span <= 1e-6) span = 1e-6;
            const double marge = 0.05 * span;
            if (UniquementAugmentationX) {
                // When the abscissa may only grow, the lower bound gets no margin, and the upper
                // one gets it only if it passes the present axis. With an axis of 0 to 10 and data
                // up to 12, the new end is 12.6; with data up to 9 no margin is added, so repeated
                // calls do not make the axis creep.
                if (xmax > MaxAbscisse()) xmax += marge;
            } else {
                xmax += marge;
                xmin -= marge;
            }
        }
        ModifiePlageAbscisse(xmin, xmax);
    }
    const bool ortho = FAdaptation->FRepereOrthonorme;
    // Strict on both sides: -5 to 5 lies inside -10 to 10, but -10 to 5 does not, because a shared
    // bound does not count as contained.
    auto Contient = [](double mn, double mx, double a, double b) { return mn < a && b < mx; };
    // With the zeros of both ordinates tied together, the two ranges are set in a single call and
    // need all four bounds. If one of them is NaN, neither ordinate changes.
    if (OrdonneeSecondaire && OrdonneePrincipale && FConcordanceGrilleDroite == CG_Zero && FOrdonneeSecondaireActive) {
        if (Nombre(ymin) && Nombre(ymax) && Nombre(y2min) && Nombre(y2max)) {
            // In an orthonormal frame the ordinates stay as they are when both new ranges already
            // fit inside them. The bounds are read again here, after the abscissa may have been
            // modified.
            const bool dedans = ortho && Contient(MinOrdonneePrincipale(), MaxOrdonneePrincipale(), ymin, ymax) &&
                                Contient(MinOrdonneeSecondaire(), MaxOrdonneeSecondaire(), y2min, y2max);
            if (!dedans) ModifiePlageOrdonnee1et2(ymin, ymax, y2min, y2max);
        }
    } else {
        if (OrdonneePrincipale && Nombre(ymin) && Nombre(ymax) &&
            !(ortho && Contient(MinOrdonneePrincipale(), MaxOrdonneePrincipale(), ymin, ymax)))
            ModifiePlageOrdonneePrincipale(ymin, ymax);
        if (OrdonneeSecondaire && FOrdonneeSecondaireActive && Nombre(y2min) && Nombre(y2max) &&
            !(ortho && Contient(MinOrdonneeSecondaire(), MaxOrdonneeSecondaire(), y2min, y2max)))
            ModifiePlageOrdonneeSecondaire(y2min, y2max);
    }
    // Read back from the sheet rather than taken from the local values, so the comparison covers
    // what the ModifiePlage calls really left in place.
    const std::array<double, 6> apres{MinAbscisse(),           MaxAbscisse(),           MinOrdonneePrincipale(),
                                      MaxOrdonneePrincipale(), MinOrdonneeSecondaire(), MaxOrdonneeSecondaire()};
    // The comparison is exact, and a NaN bound makes the arrays differ, which leads to a redraw.
    // The flag is raised by CalibrageOrdonneeSecondaire.
    if (FCalibrageTraceSiChangement && apres == avant) return;
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::CalibrageGlobal(bool AvecPlageCapteur, bool UniquementAugmentation, bool aMargeX,
                                        bool aForcePlageCapteur) {
    // The grow-only choice is not extended to the abscissa margin: the abscissa's own flag is
    // passed as false whatever UniquementAugmentation says.
    Calibrage(true, true, true, AvecPlageCapteur, UniquementAugmentation, aMargeX, false, aForcePlageCapteur);
}

void TFeuilleGraphique::CalibrageAbscisse(bool AvecPlageCapteur, bool aMargeX, bool aUniquementAugmentation,
                                          bool aUniquementAugmentationX) {
    Calibrage(true, false, false, AvecPlageCapteur, aUniquementAugmentation, aMargeX, aUniquementAugmentationX, false);
}

void TFeuilleGraphique::CalibrageOrdonneePrincipale() {
    Calibrage(false, true, false, false, false, false, false, false);
}
void TFeuilleGraphique::CalibrageOrdonneeSecondaire(bool aTraceToujours) {
    // The redraw choice reaches Calibrage through a member, not a parameter, so it must be lowered
    // again on both ways out. Left raised after an exception, it would make later calibrations
    // skip their redraw when the bounds do not move.
    FCalibrageTraceSiChangement = !aTraceToujours;
    try {
        Calibrage(false, false, true, false, false, false, false, false);
    } catch (...) {
        FCalibrageTraceSiChangement = false;
        throw;
    }
    FCalibrageTraceSiChangement = false;
}
void TFeuilleGraphique::CalibrageOrdonnee() {
    Calibrage(false, true, true, false, false, false, false, false);
}

// The list only decides whether to calibrate: an empty one always passes, another needs at least
// one displayed curve. Its names are not handed on, so the calibration is not limited to them.
void TFeuilleGraphique::CalibrageX(const std::string& Tempo, bool AvecPlageCapteur) {
    if (Lignes(Tempo).empty() || CourbeListeeAffichee(Tempo)) CalibrageAbscisse(AvecPlageCapteur, false, false, false);
}

void TFeuilleGraphique::CalibrageCourbe(const std::string& Tempo, bool aUniquementAugmentation) {
    if (Lignes(Tempo).empty())
        CalibrageGlobal(false, aUniquementAugmentation, false, false);
    else if (CourbeListeeAffichee(Tempo))
        Calibrage(true, true, true, false, aUniquementAugmentation, false, false, false);
}

void TFeuilleGraphique::CalibreCourbeApresGlisser(ICourbe2D* aCourbe2d, bool aOrdonnePrincipale,
                                                  bool aForcePlageCapteur) {
    (void)aCourbe2d;
    ComPtr<IAffichages> aff = ManagerAffichages();
    int32_t n = 0;
    if (aff)
        OleCheck(aOrdonnePrincipale ? aff->NbAffichageOrdonneePrincipale(FIDF, &n)
                                    : aff->NbAffichageOrdonneeSecondaire(FIDF, &n));
    // The count is taken on the ordinate that received the curve. With two or more displays there,
    // the calibration is asked only to enlarge, so that the other curves keep their view; with a
    // single one it may fit freely. The other ordinate is not calibrated.
    Calibrage(true, aOrdonnePrincipale, !aOrdonnePrincipale, true, n > 1, false, false, aForcePlageCapteur);
}

// Fits the axes to the selected curve, on the ordinate that carries it. Without usable data it
// falls back on the sensor range, and in an orthonormal frame it keeps the proportion between the
// axes.
void TFeuilleGraphique::CalibreCourbeSelectionne() {
    ComPtr<ICourbe2D> c = FGestionCourbes->GetCourbeSelectionne();
    if (!c) return;
    TGUID idc{};
    OleCheck(c->Get_IDF(&idc));
    ComPtr<IAffichage> a = AffichageDe(idc);
    if (!a) return;
    TGUID ab{};
    WordBool isY = 0, isX = 0, avecX = 0;
    OleCheck(a->Get_IDFAbscisee(&ab));
    OleCheck(a->Get_IDFAbscisee_IsY(&isY));
    OleCheck(a->Get_IDFCourbe2D_IsX(&isX));
    OleCheck(c->Get_AvecX(&avecX));
    if (ab == idc && !isY && !isX && !avecX) return;
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    int32_t nsn = 0;
    OleCheck(y->NbDataSansNan(&nsn));
    // A curve with no value other than NaN, or one that is zero throughout, would give no usable
    // height, so its sensor range is used instead.
    if (nsn == 0 || (Lit(&ICourbe1D::Get_DataMin, y.Get()) == 0 && Lit(&ICourbe1D::Get_DataMax, y.Get()) == 0)) {
        CalibrePlageCapteurCourbeSelectionne();
        return;
    }
    // Placed after the fallback, because CalibrePlageCapteurCourbeSelectionne memorises the ranges
    // itself.
    MemoriseBornes();
    // Starting from NaN lets bounds that the manager does not fill in be recognised as unknown
    // below.
    double xmin = NaNGraphe(), xmax = NaNGraphe(), ymin = NaNGraphe(), ymax = NaNGraphe();
    FGestionCourbes->CalibreCourbeSelectionne(xmin, xmax, ymin, ymax);
    const bool principale = FGestionCourbes->CourbeSurOrdonnePrincipale(GUIDToString(idc));
    const double cmin = principale ? MinOrdonneePrincipale() : MinOrdonneeSecondaire();
    const double cmax = principale ? MaxOrdonneePrincipale() : MaxOrdonneeSecondaire();
    const bool xConnu = Nombre(xmin) && Nombre(xmax), yConnu = Nombre(ymin) && Nombre(ymax);
    if (FAdaptation->FRepereOrthonorme && (xConnu || yConnu)) {
        const double sx = MaxAbscisse() - MinAbscisse(), sy = cmax - cmin;
        // Keeps the middle of the range and replaces its half-width by demi.
        auto Centre = [](double& mn, double& mx, double demi) {
            const double m = (mn + mx) / 2;
            mn = m - demi;
            mx = m + demi;
        };
        if (xConnu && yConnu) {
            // Scaling both current spans by the larger of the two ratios keeps their proportion
            // and still covers both wanted ranges. With spans of 20 and 10 and wanted ranges 0 to
            // 10 and 0 to 8, the ratios are 0.5 and 0.8: x becomes -3 to 13 and y stays 0 to 8.
            const double r = std::max((xmax - xmin) / sx, (ymax - ymin) / sy);
            Centre(xmin, xmax, sx * r / 2);
            Centre(ymin, ymax, sy * r / 2);
        } else if (xConnu) {
            // With one known axis the scale is kept and the view only slides: a span of 20 and a
            // range of 4 to 6 give -5 to 15.
            Centre(xmin, xmax, sx / 2);
        } else {
            Centre(ymin, ymax, sy / 2);
        }
    }
    // While an acquisition runs, the abscissa is left alone and only the ordinate may follow the
    // curve.
    if (!ReglagesGraphe().AcquisitionEnCours && xConnu) ModifiePlageAbscisse(xmin, xmax);
    int32_t nb = 0;
    OleCheck(c->NbData(&nb));
    if (nb == 1) return;
    if (yConnu) {
        FGestionCourbes->AppliqueDeltaMinimumPourCalibrage(y.Get(), ymin, ymax);
        if (principale)
            ModifiePlageOrdonneePrincipale(ymin, ymax);
        else
            ModifiePlageOrdonneeSecondaire(ymin, ymax);
    }
    TraceTotal();
    Actualise();
}

// Merges the sensor ranges of the displayed curves into one range per ordinate and one for the
// abscissa, then applies those asked for.
void TFeuilleGraphique::CalibragePlageCapteur(const std::string& liste, bool aOrdonneePrincipale,
                                              bool aOrdonneeSecondaire, bool aCalibreX, bool aForceSiAucuneCourbe) {
    MemoriseBornes();
    const double nan = NaNGraphe();
    // NaN means "no range met yet"; an axis still in that state after the loop is not modified.
    double lo1 = nan, hi1 = nan, lo2 = nan, hi2 = nan, loX = nan, hiX = nan;
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    int32_t n = 0;
    if (aff) OleCheck(aff->NbAffichage(FIDF, &n));
    const bool gk = ReglagesGraphe().DefineGkordavi;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(aff->Get_AffichageGraphique(FIDF, i, a.Put()));
        if (!a) continue;
        TGUID ic{};
        WordBool princ = 0;
        OleCheck(a->Get_IDFCourbe2D(&ic));
        OleCheck(a->Get_OrdonneePrincipale(&princ));
        // An empty list accepts every display. Otherwise the GUID text is searched as a substring,
        // so the list must spell it exactly as GUIDToString does; separators do not matter.
        if (!liste.empty() && liste.find(GUIDToString(ic)) == std::string::npos) continue;
        ComPtr<ICourbe2D> c;
        courbes->RechercherCourbeParIDF(ic, c.Put());
        if (!c) continue;
        ComPtr<ICourbe1D> y, x;
        OleCheck(c->Get_Y(y.Put()));
        OleCheck(c->Get_X(x.Put()));
        double lo = Lit(&ICourbe1D::Get_MinPlageCapteur, y.Get()), hi = Lit(&ICourbe1D::Get_MaxPlageCapteur, y.Get());
        // Each missing bound is replaced on its own, so a sensor with only a known minimum keeps
        // it.
        if (aForceSiAucuneCourbe) {
            if (!Nombre(lo)) lo = gk ? -10 : 0;
            if (!Nombre(hi)) hi = gk ? 10 : 15;
        }
        // Lowers the bottom by a sixtieth of the range and leaves the top as it is: 0 to 15 starts
        // at -0.25. If either bound is NaN, so is this one.
        const double lop = lo - (hi - lo) / 60;
        // References pick the pair of the ordinate this display uses, so the merging below is
        // written once for both.
        double& mn = princ ? lo1 : lo2;
        double& mx = princ ? hi1 : hi2;
        mn = MinSansNaN(mn, lop);
        mx = MaxSansNaN(mx, hi);
        if (x) {
            loX = MinSansNaN(loX, Lit(&ICourbe1D::Get_MinPlageCapteur, x.Get()));
            hiX = MaxSansNaN(hiX, Lit(&ICourbe1D::Get_MaxPlageCapteur, x.Get()));
        }
    }
    // When forced, an ordinate that no curve has filled gets -10 to 10. The abscissa has no such
    // default and keeps its range if no curve supplied one.
    if (aForceSiAucuneCourbe) {
        for (double* b : {&lo1, &lo2})
            if (!Nombre(*b)) *b = -10;
        for (double* b : {&hi1, &hi2})
            if (!Nombre(*b)) *b = 10;
    }
    // Equal bounds would make an axis of zero height, so such a range is dropped.
    if (aOrdonneePrincipale && Nombre(lo1) && Nombre(hi1) && lo1 != hi1) ModifiePlageOrdonneePrincipale(lo1, hi1);
    if (aOrdonneeSecondaire && Nombre(lo2) && Nombre(hi2) && lo2 != hi2) ModifiePlageOrdonneeSecondaire(lo2, hi2);
    if (aCalibreX && Nombre(loX) && Nombre(hiX)) ModifiePlageAbscisse(loX, hiX);
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::CalibrePlageCapteurCourbeSelectionne() {
    ComPtr<ICourbe2D> c = FGestionCourbes->GetCourbeSelectionne();
    if (!c) return;
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    double lo = Lit(&ICourbe1D::Get_MinPlageCapteur, y.Get()), hi = Lit(&ICourbe1D::Get_MaxPlageCapteur, y.Get());
    // The bounds are completed separately: a sensor that gives only a maximum of 5 yields -10 to
    // 5. Unlike CalibragePlageCapteur, no margin is added below.
    if (!Nombre(lo)) lo = -10;
    if (!Nombre(hi)) hi = 10;
    MemoriseBornes();
    TGUID idc{};
    OleCheck(c->Get_IDF(&idc));
    if (FGestionCourbes->CourbeSurOrdonnePrincipale(GUIDToString(idc)))
        ModifiePlageOrdonneePrincipale(lo, hi);
    else
        ModifiePlageOrdonneeSecondaire(lo, hi);
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::CalibrePlageCarte() {
    CalibrePlageCarteCourbeSelectionne();
}

// Sets a fixed range of -10 to 10 on the ordinate of the selected curve, without reading its data
// or its sensor range; the other axes stay unchanged.
void TFeuilleGraphique::CalibrePlageCarteCourbeSelectionne() {
    ComPtr<ICourbe2D> c = FGestionCourbes->GetCourbeSelectionne();
    if (!c) return;
    MemoriseBornes();
    TGUID idc{};
    OleCheck(c->Get_IDF(&idc));
    if (FGestionCourbes->CourbeSurOrdonnePrincipale(GUIDToString(idc)))
        ModifiePlageOrdonneePrincipale(-10, 10);
    else
        ModifiePlageOrdonneeSecondaire(-10, 10);
    TraceTotal();
    Actualise();
}

namespace {
// A tangent follows the scale; it never widens it.
bool EstTangente(ICourbe2D* c) {
    TGUID classe{};
    OleCheck(c->Get_ClassDeCourbe(&classe));
    return classe == kClasseTangente;
}
} // namespace

// Widens the abscissa when the curve's data run off it, and never narrows it. It does not call
// MemoriseBornes itself, and it redraws only if a bound moved.
void TFeuilleGraphique::AugmenterCalibrageAbscisse(const std::string& aIDFCourbe) {
    const TGUID idc = TFctGuid::StringToGuidSecurise(aIDFCourbe);
    ComPtr<IAffichage> a = AffichageDe(idc);
    if (!a) return;
    TGUID ab{};
    WordBool isY = 0;
    OleCheck(a->Get_IDFAbscisee(&ab));
    OleCheck(a->Get_IDFAbscisee_IsY(&isY));
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    {
        ComPtr<ICourbe2D> propre;
        courbes->RechercherCourbeParIDF(idc, propre.Put());
        if (propre && EstTangente(propre.Get())) return;
    }
    ComPtr<ICourbe1D> v;
    // The abscissa values are the curve's own X when its display names the curve itself, and
    // otherwise the Y of the curve named as abscissa.
    if (ab == idc) {
        ComPtr<ICourbe2D> c;
        courbes->RechercherCourbeParIDF(idc, c.Put());
        if (c) OleCheck(c->Get_X(v.Put()));
    } else {
        ComPtr<ICourbe2D> c;
        courbes->RechercherCourbeParIDF(ab, c.Put());
        if (c) OleCheck(c->Get_Y(v.Put()));
    }
    if (!v) return;
    const double lo = Lit(&ICourbe1D::Get_DataMin, v.Get()), hi = Lit(&ICourbe1D::Get_DataMax, v.Get());
    bool change = false;
    double m = MinAbscisse(), M = MaxAbscisse();
    // Overruns of up to 1 % of the span are tolerated, which avoids a redraw for each small step.
    // On 0 to 100, a minimum of -0.5 changes nothing, while -5 moves the lower bound to -15.5, a
    // tenth of the new extent beyond the data. NaN data fail both comparisons and change nothing.
    double t = 0.01 * (M - m);
    if (lo < m - t) {
        ModifiePlageAbscisse(std::min(m - 0.1 * (M - m), lo - 0.1 * (M - lo)), M);
        change = true;
    }
    // Read again because the first step may have moved the axis, and the tolerance and margin at
    // the top depend on the actual span. On 0 to 100, a maximum of 130 gives an upper bound of
    // 143.
    m = MinAbscisse();
    M = MaxAbscisse();
    t = 0.01 * (M - m);
    if (hi > M + t) {
        ModifiePlageAbscisse(m, std::max(M + 0.1 * (M - m), hi + 0.1 * (hi - m)));
        change = true;
    }
    if (change) {
        TraceTotal();
        Actualise();
    }
}

void TFeuilleGraphique::AugmenterCalibrageOrdonnees(const std::string& aIDFCourbe) {
    const TGUID idc = TFctGuid::StringToGuidSecurise(aIDFCourbe);
    ComPtr<IAffichage> a = AffichageDe(idc);
    if (!a) return;
    WordBool princ = 0;
    OleCheck(a->Get_OrdonneePrincipale(&princ));
    ComPtr<ICourbe2D> c;
    ManagerCourbes()->RechercherCourbeParIDF(idc, c.Put());
    if (!c || EstTangente(c.Get())) return;
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    const double lo = Lit(&ICourbe1D::Get_DataMin, y.Get()), hi = Lit(&ICourbe1D::Get_DataMax, y.Get());
    double m = princ ? MinOrdonneePrincipale() : MinOrdonneeSecondaire();
    double M = princ ? MaxOrdonneePrincipale() : MaxOrdonneeSecondaire();
    bool change = false;
    // There is no tolerance here: any overrun moves the bound to the data plus half of the
    // overrun. On 0 to 10, data from -2 to 14 give -3 to 16. NaN data fail both tests, so the
    // range stays.
    if (m > lo) {
        m = lo - 0.5 * std::fabs(m - lo);
        change = true;
    }
    if (M < hi) {
        M = hi + 0.5 * std::fabs(M - hi);
        change = true;
    }
    if (!change) return;
    if (princ)
        ModifiePlageOrdonneePrincipale(m, M);
    else
        ModifiePlageOrdonneeSecondaire(m, M);
    TraceTotal();
    Actualise();
}

TPlageXY TFeuilleGraphique::Plages() const {
    // The values are positional and must keep the order in which TPlageXY declares its fields, the
    // lower bound before the upper one for each axis.
    return {MinAbscisse(),           MaxAbscisse(),           MinOrdonneePrincipale(),
            MaxOrdonneePrincipale(), MinOrdonneeSecondaire(), MaxOrdonneeSecondaire()};
}

// Puts back all three axes and redraws once at the end. It does not memorise the ranges it
// replaces.
void TFeuilleGraphique::RetablitPlages(const TPlageXY& p) {
    ModifiePlageAbscisse(p.XMin, p.XMax);
    ModifiePlageOrdonneePrincipale(p.Y1Min, p.Y1Max);
    ModifiePlageOrdonneeSecondaire(p.Y2Min, p.Y2Max);
    TraceTotal();
    Actualise();
}

void TFeuilleGraphique::AnnulerCalibrage() {
    TPlageXY p{};
    // When there is nothing to recover, the sheet is neither changed nor redrawn.
    if (FMemorisationCalibrer.Recupere(p)) RetablitPlages(p);
}
