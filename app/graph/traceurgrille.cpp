/*
 * Draws the axes, grid lines, graduations and exponent boxes of a graph onto the background
 * canvases of its centre and four margin panes. Free functions choose a step, elect a common power
 * of ten and format labels, and the class methods turn the results into pixels. TraceAxe prepares
 * the margins, so it has to run before TraceGrille, which resets only the centre and then draws
 * the abscissa, the ordinates and last the exponents. The fpower and fDeltapower members carry
 * each axis's power from the graduation step to TraceExposant. When neighbouring labels would read
 * the same, an axis switches to offsets around a central value shown in a hint.
 */
#include "app/graph/traceurgrille.h"

#include "app/graph/gestioncourbes.h"
#include "app/graph/imageflicker.h"
#include "app/graph/monhint.h"
#include "app/graph/servicesgraphe.h"
#include "app/graph/unitesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "shared/affichages.h"
#include "shared/arrondie.h"
#include "shared/courbes.h"
#include "shared/unites.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int64_t GraduationsMax = 1000; // a range too fine for doubles never floods the strips
const char* const TexteGuidNul = "{00000000-0000-0000-0000-000000000000}";

// Converting a double outside the int64_t range is undefined in C++, so the value is clamped just
// inside it first; NaN and infinities become 0.
int64_t TruncBorne(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

// Graduations sit on whole multiples of S, numbered from F. For -2.3 to 7.9 with S = 2: k0 = -1
// and k1 = 3, so N = 5, F = -2 and zero is at index Z = 1. Truncation goes towards zero, so with a
// positive minimum the first graduation can lie below it: 3 with S = 2 starts at 2.
TGraduation Graduations(double min1, double max1, double S) {
    TGraduation g;
    // Written as !(S > 0) so that a NaN step is refused as well as a zero or negative one; the
    // caller then gets a default TGraduation.
    if (!(S > 0) || !std::isfinite(S) || !std::isfinite(min1 / S) || !std::isfinite(max1 / S)) return g;
    const int64_t k0 = TruncBorne(min1 / S), k1 = TruncBorne(max1 / S);
    g.N = std::min<int64_t>(std::llabs(k1 - k0) + 1, GraduationsMax);
    g.Z = -k0;
    g.F = static_cast<double>(k0) * S;
    g.S = S;
    return g;
}

// Number of slots of Q pixels in the pixel range, rounded up and capped at M. 400 pixels with Q =
// 30 give 14, reduced to 10 when M = 10; 250 pixels with Q = 50 give 5.
int NombreIntervalles(double min2, double max2, int M, int Q) {
    const int64_t E = Nint(std::fabs(max2 - min2));
    int64_t n = E / Q + (E % Q > 0 ? 1 : 0);
    return static_cast<int>(std::min<int64_t>(n, M));
}

QColor Noir() { return QColor(0, 0, 0); }
QColor Vert() { return QColor(0, 128, 0); }
QColor Rouge() { return QColor(255, 0, 0); }
QColor Gris() { return QColor(128, 128, 128); }
QColor Argent() { return QColor(192, 192, 192); }

QFont PoliceGraduation(bool offset, bool central) {
    return PoliceGraphe("Verdana", 7, offset && central);
}
QColor CouleurGraduation(bool offset, bool central) {
    if (!offset) return Noir();
    return central ? QColor(Qt::white) : Gris();
}

void Texte(QPainter& p, int x, int y, const QString& t) {
    // Graph labels read left to right in every language: a minus stays left of its digits.
    p.setLayoutDirection(Qt::LeftToRight);
    const QFontMetrics m(p.font());
    p.drawText(x, y + m.ascent(), t);
}
} // namespace

// The raw step is the real range over n + 1, which also avoids a division by zero on a range of no
// pixels; AuQuart then turns it into the final step. Without an IArrondie, S keeps its initial
// NaNGraphe value.
TGraduation CalculPasGraduation(double min1, double max1, double min2, double max2, int M, int Q, IArrondie* a) {
    const double R = std::fabs(max1 - min1);
    const int n = NombreIntervalles(min2, max2, M, Q);
    double S = NaNGraphe();
    if (a) OleCheck(a->AuQuart(R / (n + 1), 0, &S));
    return Graduations(min1, max1, S);
}

// Keeps the step a whole number of time units. 0 to 7200 s over 300 pixels with U = 60: n = 6,
// 7200 / 7 / 60 = 17.14, rounded to 17, so S = 1020 s and there are 8 graduations.
TGraduation CalculPasGraduationTemps(double min1, double max1, double min2, double max2, double U) {
    const double R = std::fabs(max1 - min1);
    const int n = NombreIntervalles(min2, max2, 6, 50);
    const double g = R / (n + 1) / U;
    // Beyond 1e15 units the rounding to an integer is skipped and the raw quotient is used.
    double S = g <= 1e15 ? static_cast<double>(Nint(g)) * U : g * U;
    // Rounding can give 0 on a short range; one unit is the smallest step allowed.
    if (S < U) S = U;
    TGraduation r = Graduations(min1, max1, S);
    return r;
}

int32_t PuissanceIngenieur(double v, IArrondie* a) {
    int32_t q = 0;
    if (a) OleCheck(a->QuelPuissance(v, &q));
    return -q;
}

// Each graduation votes for its power, after correction by validation when there is one, and the
// most frequent power wins. A tie goes to the power met first, since only a strictly larger count
// replaces the leader: votes 3, 3, 0, 0 give 3. With no vote the result is 0.
int32_t PuissanceMajoritaire(bool offset, const TGraduation& g, const std::function<int32_t(double, int32_t)>& validation,
                             IArrondie* a) {
    std::vector<std::pair<int32_t, int>> votes;
    for (int64_t i = 0; i < g.N; ++i) {
        // The reference graduation has no say: zero in absolute mode, the centre in offset mode,
        // where its distance is 0. In offset mode g.C must therefore be set before the call.
        if (offset ? i == g.C : i == g.Z) continue;
        const double v = offset ? static_cast<double>(i - g.C) * g.S : g.F + static_cast<double>(i) * g.S;
        const int32_t p = PuissanceIngenieur(v, a);
        const int32_t q = validation ? validation(v, p) : p;
        auto it = std::find_if(votes.begin(), votes.end(), [q](const auto& e) { return e.first == q; });
        // Only the first ten distinct powers are counted; a later new one is ignored, while known
        // ones still gain votes.
        if (it != votes.end())
            ++it->second;
        else if (votes.size() < 10)
            votes.emplace_back(q, 1);
    }
    int32_t meilleur = 0;
    int nb = 0;
    for (const auto& [p, n] : votes)
        if (n > nb) {
            nb = n;
            meilleur = p;
        }
    return meilleur;
}

std::string NotationEx(IArrondie* a, double v, int32_t p, bool avecPuissance, bool forcePrecision) {
    std::string t;
    if (a)
        OleCheck(a->NotationEx(v, p, ToWordBool(avecPuissance), ToWordBool(forcePrecision), -1, WB_FALSE, &t));
    return t;
}

// True when two neighbouring graduations print the same text at power P, meaning the step is too
// small for the digits shown. This is what triggers offset mode; it needs at least two
// graduations, so IndiceCentral then yields a valid index.
bool EtiquettesConfondues(const TGraduation& g, int32_t P, IArrondie* a) {
    for (int64_t d = 1; d < g.N; ++d)
        if (NotationEx(a, g.F + static_cast<double>(d) * g.S, P, true, true) ==
            NotationEx(a, g.F + static_cast<double>(d - 1) * g.S, P, true, true))
            return true;
    return false;
}

int64_t IndiceCentral(int64_t N) {
    return Nint(static_cast<double>(N) / 2.0);
}

// Drops the power to 0 for a value between 10^SeuilMin and 10^SeuilMax, unless the unit's prefix
// power U is nearer to aPower than 0 is. With aPower = 3, U = 3 keeps 3 because 0 < 3, while U = 0
// gives 0 because 3 >= 3.
int32_t ValidationPowerSeuils(double aValue, int32_t aPower, int32_t U, int32_t SeuilMin, int32_t SeuilMax) {
    const double lo = std::pow(10.0, SeuilMin), hi = std::pow(10.0, SeuilMax);
    if (lo <= aValue && aValue <= hi && std::abs(aPower - U) >= std::abs(aPower)) return 0;
    return aPower;
}

// A larger unit is taken once M exceeds three of it: 180 s is 3 minutes, 10800 s 3 hours, 259200 s
// 3 days and 94608000 s 3 years of 365 days. Exactly 180 still counts as seconds.
TModeTemporel ModeTemporelPour(double M) {
    if (M > 94608000) return MT_Annee;
    if (M > 259200) return MT_Jour;
    if (M > 10800) return MT_Heure;
    if (M > 180) return MT_Minute;
    return MT_Seconde;
}

double SecondesDuMode(TModeTemporel m) {
    switch (m) {
    case MT_Minute: return 60;
    case MT_Heure: return 3600;
    case MT_Jour: return 86400;
    case MT_Annee: return 31536000;
    default: return 1;
    }
}

// In offset mode the label is the signed distance to the centre and x is ignored; the plus is
// added here because only values above the centre need it. In absolute mode x is the value already
// scaled by the caller, and zero is recognised by its index instead of by comparing doubles.
std::string TexteGraduation(bool offset, int64_t i, int64_t C, int32_t P, double x, double S,
                            const std::string& central, int64_t Z, IArrondie* a) {
    if (offset) {
        if (i == C) return central;
        const std::string t = NotationEx(a, static_cast<double>(i - C) * S, P, false, true);
        return i > C ? "+" + t : t;
    }
    if (i == Z) return "0";
    return NotationEx(a, x, P, false, true);
}

// Lays out a logarithmic axis from the pixels of two successive decades. It returns before setting
// Valide when a bound is not positive and finite or when both decades fall on the same pixel,
// which would otherwise divide by zero.
TDecadesLog CalculDecadesLog(double m, double M, int32_t pixelDecade0, int32_t pixelDecade1) {
    TDecadesLog r;
    if (!(m > 0) || !(M > 0) || !std::isfinite(m) || !std::isfinite(M)) return r;
    r.d0 = static_cast<int32_t>(std::trunc(std::log10(m)));
    r.n = std::min(static_cast<int32_t>(std::trunc(std::log10(M))) - r.d0 + 1, 1000);
    const int64_t D = std::llabs(static_cast<int64_t>(pixelDecade1) - pixelDecade0);
    if (D <= 0 || D > 2147483647) return r;
    r.D = static_cast<int32_t>(D);
    // k is the number of decades skipped between two labelled ones, so that they stay more than
    // 150 pixels apart at small scales. D = 40 gives k = 3 and G = 160; any D above 150 gives k =
    // 0 and G = D.
    r.k = 150 / r.D;
    r.G = (r.k + 1) * r.D;
    // q grows with the room available, and s is the number of subdivision lines. s + 1 is kept a
    // multiple of ten: G = 600 gives 600 / 22 = 27, q = 3, s = 29 and then 19, so the lines fall
    // on twentieths. G = 160 gives q = 1 and s = 9, hence tenths.
    r.q = static_cast<int32_t>(std::max<int64_t>(1, Nint(static_cast<double>(r.G / 22) / 10.0)));
    r.s = 10 * r.q - 1;
    if (r.s > 9) r.s = (r.s / 10) * 10 - 1;
    r.Valide = true;
    return r;
}

TTraceurGrille::TTraceurGrille(TFeuilleGraphique* f) : TOutilsDeBase(f) {
    QWidget* w = Win();
    fHintX = new TMonHint(w);
    FHintY = new TMonHint(w);
    FHintY2 = new TMonHint(w);
    fHintX->LesCouleurs(Vert(), Qt::white);
    FHintY->LesCouleurs(Vert(), Qt::white);
    FHintY2->LesCouleurs(Rouge(), Qt::white);
}

TTraceurGrille::~TTraceurGrille() {
    // Without a window the hints have no parent to free them.
    if (!Win()) {
        delete fHintX;
        delete FHintY;
        delete FHintY2;
    }
}

// Collects the units of the curves shown on one ordinate axis, each followed by a carriage return.
// AucuneUnite becomes true as soon as one curve cannot be found or has no unit, because a common
// prefix then makes no sense for the whole axis.
std::string TTraceurGrille::ListeIDFCourbeY(bool principale, bool& AucuneUnite) {
    AucuneUnite = false;
    std::string r;
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!aff || !courbes) return r;
    const TGUID g = FFeuilleGraphique->IDF();
    int32_t n = 0;
    OleCheck(principale ? aff->NbAffichageOrdonneePrincipale(g, &n) : aff->NbAffichageOrdonneeSecondaire(g, &n));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(principale ? aff->Get_AffichageGraphiquePrincipale(g, i, a.Put())
                            : aff->Get_AffichageGraphiqueSecondaire(g, i, a.Put()));
        if (!a) continue;
        TGUID ic{};
        OleCheck(a->Get_IDFCourbe2D(&ic));
        ComPtr<ICourbe2D> c;
        courbes->RechercherCourbeParIDF(ic, c.Put());
        if (!c) {
            AucuneUnite = true;
            continue;
        }
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        std::string u;
        if (y) OleCheck(y->Get_Unite(&u));
        if (u.empty() || TFctGuid::StringGuidisNull(u)) AucuneUnite = true;
        // A curve without a unit still adds its separator, so a non-empty list does not prove
        // there is a unit; callers have to look at AucuneUnite too.
        r += u + "\r";
    }
    return r;
}

// Only the first display is consulted, and its unit stands for the whole abscissa. Unlike the
// ordinate list, the text has no trailing separator and AucuneUnite stays false even without a
// unit, so callers test for an empty or null GUID themselves.
std::string TTraceurGrille::ListeIDFCourbeX(bool& AucuneUnite) {
    AucuneUnite = false;
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!aff || !courbes) return std::string();
    const TGUID g = FFeuilleGraphique->IDF();
    int32_t n = 0;
    OleCheck(aff->NbAffichage(g, &n));
    if (n == 0) return std::string();
    ComPtr<IAffichage> a;
    OleCheck(aff->Get_AffichageGraphique(g, 0, a.Put()));
    if (!a) return std::string();
    TGUID ix{};
    WordBool isY = 0;
    OleCheck(a->Get_IDFAbscisee(&ix));
    OleCheck(a->Get_IDFAbscisee_IsY(&isY));
    ComPtr<ICourbe2D> c;
    courbes->RechercherCourbeParIDF(ix, c.Put());
    if (!c) return std::string();
    ComPtr<ICourbe1D> v;
    // The abscissa can be the Y side of another curve, in which case the unit comes from there.
    OleCheck(isY ? c->Get_Y(v.Put()) : c->Get_X(v.Put()));
    std::string u;
    if (v) OleCheck(v->Get_Unite(&u));
    return u;
}

// Power of the prefix common to the listed units. Without usable units the answer is 0 when a
// delta is being computed or when aPower lies between the thresholds, and aPower itself otherwise.
int32_t TTraceurGrille::ListeIDFToPower(const std::string& aListeIDF, int32_t aPower, bool aAucuneunite,
                                        bool aCalculDeltaPower) {
    if (!aListeIDF.empty() && !aAucuneunite) {
        ComPtr<IUnites> u = ManagerUnites();
        return PuissancePrefixe(u.Get(), PrefixeCommun(u.Get(), aListeIDF, aPower));
    }
    const TReglagesGraphe& r = ReglagesGraphe();
    if ((r.SeuilMin <= aPower && aPower <= r.SeuilMax) || aCalculDeltaPower) return 0;
    return aPower;
}

// Runs once per voting graduation, through the lambdas given to PuissanceMajoritaire, and rebuilds
// the unit list each time. Anything added here is multiplied by the number of graduations.
int32_t TTraceurGrille::ValidationPower(double aValue, int32_t aPower, TypeValidation t) {
    bool aucune = false;
    const std::string liste =
        t == TV_X ? ListeIDFCourbeX(aucune) : (t == TV_Y1 ? ListeIDFCourbeY1(aucune) : ListeIDFCourbeY2(aucune));
    // -99 stands for no unit. It is so far from ordinary powers that the distance test in
    // ValidationPowerSeuils passes and the thresholds alone decide: for aPower = 3, 102 >= 3.
    int32_t U = -99;
    std::string nette = liste;
    // The ordinate list ends each unit with a separator, which has to go before a single null GUID
    // can match the constant.
    nette.erase(std::remove(nette.begin(), nette.end(), '\r'), nette.end());
    if (!liste.empty() && nette != TexteGuidNul && !aucune) {
        ComPtr<IUnites> u = ManagerUnites();
        U = PuissancePrefixe(u.Get(), PrefixeCommun(u.Get(), liste, aPower));
    }
    const TReglagesGraphe& r = ReglagesGraphe();
    return ValidationPowerSeuils(aValue, aPower, U, r.SeuilMin, r.SeuilMax);
}

// Returns minus the power absorbed by the unit's prefix, so that P plus this delta is what remains
// to be shown. With P = 3 and a prefix worth 3 the delta is -3 and no exponent is left. An
// ordinate in offset mode gets 0 and keeps its full power.
int32_t TTraceurGrille::CalculDeltaPower(TypeValidation t, int32_t P, bool offset) {
    if (!ReglagesGraphe().UnitesAutomatiques) return 0;
    bool aucune = false;
    const std::string liste =
        t == TV_X ? ListeIDFCourbeX(aucune) : (t == TV_Y1 ? ListeIDFCourbeY1(aucune) : ListeIDFCourbeY2(aucune));
    if (t != TV_X && offset) return 0;
    if (t == TV_X && (liste.empty() || TFctGuid::StringGuidisNull(liste))) return 0;
    return -ListeIDFToPower(liste, P, aucune, true);
}

void TTraceurGrille::TraceAxe() {
    TEnsembleFlicker* e = Flicker();
    if (!e->Haut || !e->Gauche || !e->Droite || !e->Bas || !e->Centre) return;
    const bool y2 = FFeuilleGraphique->OrdonneeSecondaireActiveMemorisee();
    for (TImageFlicker* f : {e->Haut, e->Gauche, e->Droite, e->Bas}) f->EffaceFond();
    {
        QPainter p(&e->Haut->CanvasFond());
        p.setPen(Noir());
        // The head of the left axis straddles two panes: its right half is drawn here and its left
        // half at the top right of Gauche. The secondary axis is split the same way between Haut
        // and Droite.
        p.drawLine(0, 0, 7, 7);
        const int W = e->Haut->width();
        if (y2) p.drawLine(W - 1, 0, W - 8, 7);
    }
    {
        QPainter p(&e->Gauche->CanvasFond());
        const int W = e->Gauche->width(), H = e->Gauche->height();
        p.setPen(Noir());
        p.drawLine(W - 1, 0, W - 1, H);
        p.drawLine(W - 2, 0, W - 9, 7);
        p.setPen(Argent());
        // Gauche starts level with the top of Haut, so a height in the centre pane is shifted by
        // Haut's height. The ordinate labels use the same shift.
        const int y = e->Haut->height() + e->Centre->height() / 2;
        p.drawLine(0, y, W - 1, y);
    }
    {
        QPainter p(&e->Droite->CanvasFond());
        p.setPen(Noir());
        p.drawLine(0, 0, 0, e->Droite->height());
        p.drawLine(1, 0, 8, 7);
    }
    {
        QPainter p(&e->Bas->CanvasFond());
        const int W = e->Bas->width(), H = e->Bas->height(), D = e->Droite->width(), G = e->Gauche->width();
        p.setPen(Noir());
        p.drawLine(0, 0, W, 0);
        // Lower half of the abscissa's arrowhead; the upper half is drawn in the centre pane at
        // the end of TraceGrilleOrdonnees. Bas also runs under the side panes, hence the offsets
        // by their widths.
        p.drawLine(W - 1 - D, 1, W - 8 - D, 8);
        p.drawLine(G - 1, 0, G - 1, H);
        p.setPen(Argent());
        const int x = G + e->Centre->width() / 2;
        p.drawLine(x, 1, x, H);
    }
}

void TTraceurGrille::TraceGrille(bool aY2Actif, bool aSeulementGraduation) {
    TEnsembleFlicker* e = Flicker();
    if (!e->Centre) return;
    e->Centre->EffaceFond();
    TGestionCourbes* gc = FFeuilleGraphique->GestionCourbes();
    // The band goes first because the abscissa labels are painted on the same Bas canvas and must
    // end up above it. The test for an empty table has to stay ahead of front().
    if (ReglagesGraphe().DefineSpec && gc && !gc->Tab_AffichageSimple.empty() &&
        gc->fParametreAffichage.UniteX_Unique &&
        GUIDToString(gc->Tab_AffichageSimple.front().UniteX) == "{68EA46E0-24D3-4B85-8A00-D44E1824ECB0}")
        TraceBandeCouleurs();
    if (EchelleLog(Adaptation()->Abscisse.Get()))
        TraceGrilleAbscisseLog(aSeulementGraduation);
    else
        TraceGrilleAbscisse(aSeulementGraduation);
    TraceGrilleOrdonnees(aY2Actif, aSeulementGraduation);
    // Has to come last: the powers are set by the calls above, their painters on the same canvases
    // have ended by now, and the white boxes must cover any label beneath them.
    TraceExposant(fpowerX + fDeltapowerX, fpowerY1 + fDeltapowerY1, fpowerY2 + fDeltapowerY2);
}

void TTraceurGrille::PlaceHint(TMonHint* h, const std::string& texte, int x, int y) {
    h->SetTexte(QString::fromStdString(texte));
    h->move(x, y);
    h->show();
    h->raise();
    h->update();
}

void TTraceurGrille::TraceGrilleOrdonnees(bool aY2Actif, bool aSeulementGraduation) {
    TEnsembleFlicker* e = Flicker();
    TEnsembleAdaptation* ad = Adaptation();
    IArrondie* a = ArrondieGraphe();
    const bool notation0 = ReglagesGraphe().TypeNotation == 0;
    const int x0 = static_cast<int>(Nint(Min2(ad->Abscisse.Get()))), x1 = static_cast<int>(Nint(Max2(ad->Abscisse.Get())));
    const int hautH = e->Haut ? e->Haut->height() : 0;

    // Prepares one ordinate axis in two passes. The power is first elected on absolute values; if
    // the labels then collide, a centre is chosen and the power is elected again on the distances
    // to it, which are much smaller than the values. g.C must be set between the two.
    auto Axe = [&](IAdaptationReelToReel* sc, TypeValidation t, bool& offset, int32_t& P) {
        TGraduation g = CalculPasGraduation(Min1(sc), Max1(sc), Min2(sc), Max2(sc), 10, 30, a);
        auto valid = [&](double v, int32_t p) { return ValidationPower(v, p, t); };
        P = PuissanceMajoritaire(false, g, valid, a);
        offset = EtiquettesConfondues(g, P, a);
        if (offset) {
            g.C = IndiceCentral(g.N);
            P = PuissanceMajoritaire(true, g, valid, a);
        }
        return g;
    };

    TGraduation g1 = Axe(ad->OrdonneePrincipale.Get(), TV_Y1, fModeOffsetY1, fpowerY1);
    fDeltapowerY1 = CalculDeltaPower(TV_Y1, fpowerY1, fModeOffsetY1);
    TGraduation g2;
    if (aY2Actif) g2 = Axe(ad->OrdonneeSecondaire.Get(), TV_Y2, fModeOffsetY2, fpowerY2);
    fDeltapowerY2 = CalculDeltaPower(TV_Y2, fpowerY2, fModeOffsetY2);

    // The central value is written in full with its own power, since the neighbouring labels only
    // give distances to it.
    auto Central = [&](const TGraduation& g) {
        const double V = g.F + static_cast<double>(g.C) * g.S;
        return NotationEx(a, V, PuissanceIngenieur(V, a), true, true);
    };
    const std::string T1 = fModeOffsetY1 ? Central(g1) : std::string();
    // With TypeNotation 0 no exponent box is drawn, so the power that no prefix absorbs is
    // multiplied into the value. For a power of 3, a delta of -3 gives a factor of 1 and a delta
    // of 0 gives 1000.
    const double f1 = notation0 ? std::pow(10.0, fpowerY1 + fDeltapowerY1) : 1.0;

    QPainter pc(&e->Centre->CanvasFond());
    // A missing margin pane leaves the painter null: its labels are skipped but the grid is still
    // drawn.
    std::unique_ptr<QPainter> pg(e->Gauche ? new QPainter(&e->Gauche->CanvasFond()) : nullptr);
    FHintY->setVisible(fModeOffsetY1);
    for (int64_t i = 0; i < g1.N; ++i) {
        const double v = g1.F + static_cast<double>(i) * g1.S;
        const int y = ad->OrdonneeReelToPixel(v, true);
        const bool central = fModeOffsetY1 && i == g1.C;
        const int style = (i == g1.Z || central) ? 1 : 0;
        if (!aSeulementGraduation) TFctGraphique::Ligne(pc, x0, y, x1, y, central ? Vert() : Noir(), 1, style);
        if (central) {
            const int dw = e->Droite ? e->Droite->width() : 0;
            PlaceHint(FHintY, T1, dw, hautH + y - FHintY->height() / 2);
        }
        if (pg && !central) {
            pg->setFont(PoliceGraduation(fModeOffsetY1, false));
            pg->setPen(CouleurGraduation(fModeOffsetY1, false));
            const QString t = QString::fromStdString(TexteGraduation(fModeOffsetY1, i, g1.C, fpowerY1, v * f1, g1.S, T1, g1.Z, a));
            const QFontMetrics m(pg->font());
            Texte(*pg, e->Gauche->width() - m.horizontalAdvance(t) - 5, hautH + y - m.height() / 2, t);
        }
    }
    // fModeOffsetY2 keeps its last value while the secondary axis is off, so aY2Actif has to be
    // tested as well or an old hint could stay visible.
    FHintY2->setVisible(aY2Actif && fModeOffsetY2);
    if (aY2Actif) {
        const std::string T2 = fModeOffsetY2 ? Central(g2) : std::string();
        const double f2 = notation0 ? std::pow(10.0, fpowerY2 + fDeltapowerY2) : 1.0;
        std::unique_ptr<QPainter> pd(e->Droite ? new QPainter(&e->Droite->CanvasFond()) : nullptr);
        const TAspectGrilleDroite aspect = FFeuilleGraphique->FAspectGrilleDroite;
        for (int64_t i = 0; i < g2.N; ++i) {
            const double v = g2.F + static_cast<double>(i) * g2.S;
            const int y = ad->OrdonneeReelToPixel(v, false);
            const bool central = fModeOffsetY2 && i == g2.C;
            // The secondary grid can be reduced to avoid clashing with the main one: all lines in
            // full, only the zero or central line in full, or just 30-pixel stubs at the right
            // edge.
            const bool pleine = aspect == AG_Complet || (aspect == AG_ZeroComplet && (i == g2.Z || central));
            const int debut = pleine ? x0 : x1 - 30;
            if (!aSeulementGraduation) TFctGraphique::Ligne(pc, debut, y, x1, y, Rouge(), 1, (i == g2.Z || central) ? 1 : 0);
            if (central && e->Droite)
                PlaceHint(FHintY2, T2, e->Droite->x() - FHintY2->width(), hautH + y - FHintY2->height() / 2);
            if (pd && !central) {
                pd->setFont(PoliceGraduation(fModeOffsetY2, false));
                pd->setPen(CouleurGraduation(fModeOffsetY2, false));
                const QString t = QString::fromStdString(TexteGraduation(fModeOffsetY2, i, g2.C, fpowerY2, v * f2, g2.S, T2, g2.Z, a));
                const QFontMetrics m(pd->font());
                Texte(*pd, 2, hautH + y - m.height() / 2, t);
            }
        }
    }
    if (!aSeulementGraduation) {
        const int W = e->Centre->width(), H = e->Centre->height();
        pc.setPen(Noir());
        pc.drawLine(W - 1, H - 1, W - 8, H - 8);
    }
}

void TTraceurGrille::TraceGrilleAbscisse(bool aSeulementGraduation) {
    TEnsembleFlicker* e = Flicker();
    TEnsembleAdaptation* ad = Adaptation();
    IAdaptationReelToReel* sx = ad->Abscisse.Get();
    IArrondie* a = ArrondieGraphe();
    const int y0 = static_cast<int>(Nint(Min2(ad->OrdonneePrincipale.Get())));
    const int y1 = static_cast<int>(Nint(Max2(ad->OrdonneePrincipale.Get())));
    // The unit depends on the upper bound of the axis, not on its extent. MT_Seconde also means an
    // ordinary axis, which takes the general path further down.
    FFeuilleGraphique->FModeTemporel = FFeuilleGraphique->FAbscisseTemporel ? ModeTemporelPour(Max1(sx)) : MT_Seconde;
    QPainter pc(&e->Centre->CanvasFond());
    std::unique_ptr<QPainter> pb(e->Bas ? new QPainter(&e->Bas->CanvasFond()) : nullptr);
    const int gw = e->Gauche ? e->Gauche->width() : 0, dw = e->Droite ? e->Droite->width() : 0;
    // Writes a label centred under x, unless it is the central one, already shown by the hint, or
    // would spill into a side margin. With gw = 50, x = 5 and a width of 20, the left edge would
    // be 45, so nothing is written.
    auto Etiquette = [&](int x, const QString& t, int64_t i, int64_t C) {
        if (!pb) return;
        const QFontMetrics m(pb->font());
        const int w = m.horizontalAdvance(t), h = m.height();
        const int gauche = gw + x - w / 2;
        if (i != C && gauche > gw && gauche < e->Bas->width() - dw - w / 2)
            Texte(*pb, gauche, (e->Bas->height() - h) / 2, t);
    };
    if (FFeuilleGraphique->FModeTemporel != MT_Seconde) {
        const double U = SecondesDuMode(FFeuilleGraphique->FModeTemporel);
        const TGraduation g = CalculPasGraduationTemps(Min1(sx), Max1(sx), Min2(sx), Max2(sx), U);
        // Time labels are plain counts of the unit, so any power left by an earlier drawing is
        // cleared; otherwise TraceExposant would show it.
        fpowerX = 0;
        fDeltapowerX = 0;
        fHintX->hide();
        for (int64_t i = 0; i < g.N; ++i) {
            const double v = g.F + static_cast<double>(i) * g.S;
            const int x = ad->AbscisseReelToPixel(v);
            if (!aSeulementGraduation) TFctGraphique::Ligne(pc, x, y0, x, y1, Noir(), 1, i == g.Z ? 1 : 0);
            if (pb) {
                pb->setFont(PoliceGraduation(false, false));
                pb->setPen(Noir());
                // The -1 matches no index, so no label is held back as a central one.
                Etiquette(x, QString::fromStdString(i == g.Z ? std::string("0") : NotationEx(a, v / U, 0, false, true)), i, -1);
            }
        }
        return;
    }
    TGraduation g = CalculPasGraduation(Min1(sx), Max1(sx), Min2(sx), Max2(sx), 10, 50, a);
    auto valid = [&](double v, int32_t p) { return ValidationPower(v, p, TV_X); };
    fpowerX = PuissanceMajoritaire(false, g, valid, a);
    const bool offset = EtiquettesConfondues(g, fpowerX, a);
    if (offset) {
        g.C = IndiceCentral(g.N);
        fpowerX = PuissanceMajoritaire(true, g, valid, a);
    }
    fDeltapowerX = CalculDeltaPower(TV_X, fpowerX, offset);
    std::string central;
    if (offset) {
        const double V = g.F + static_cast<double>(g.C) * g.S;
        central = NotationEx(a, V, PuissanceIngenieur(V, a), true, true);
    }
    const double f = ReglagesGraphe().TypeNotation == 0 ? std::pow(10.0, fpowerX + fDeltapowerX) : 1.0;
    fHintX->setVisible(offset);
    for (int64_t i = 0; i < g.N; ++i) {
        const double v = g.F + static_cast<double>(i) * g.S;
        const int x = ad->AbscisseReelToPixel(v);
        const bool c = offset && i == g.C;
        if (!aSeulementGraduation)
            TFctGraphique::Ligne(pc, x, y0, x, y1, c ? Vert() : Noir(), 1, (c || (!offset && i == g.Z)) ? 1 : 0);
        if (c && e->Bas) PlaceHint(fHintX, central, gw + x - fHintX->width() / 2, e->Bas->y() - fHintX->height());
        if (pb) {
            pb->setFont(PoliceGraduation(offset, false));
            pb->setPen(CouleurGraduation(offset, false));
            Etiquette(x, QString::fromStdString(TexteGraduation(offset, i, g.C, fpowerX, v * f, g.S, central, g.Z, a)), i, g.C);
        }
    }
}

void TTraceurGrille::TraceGrilleAbscisseLog(bool aSeulementGraduation) {
    TEnsembleFlicker* e = Flicker();
    TEnsembleAdaptation* ad = Adaptation();
    IAdaptationReelToReel* sx = ad->Abscisse.Get();
    IArrondie* a = ArrondieGraphe();
    // Clears what a linear drawing may have left, so that neither the X exponent box nor the
    // central hint appears on a logarithmic axis.
    fpowerX = 0;
    fDeltapowerX = 0;
    fModeOffsetX = false;
    FFeuilleGraphique->FModeTemporel = MT_Seconde;
    fHintX->hide();
    const double m = Min1(sx), M = Max1(sx);
    if (!(m > 0) || !(M > 0)) return;
    // Must be computed exactly as in CalculDecadesLog, which expects the pixels of this decade and
    // of the next one.
    const int32_t d0 = static_cast<int32_t>(std::trunc(std::log10(m)));
    const TDecadesLog d = CalculDecadesLog(m, M, ad->AbscisseReelToPixel(std::pow(10.0, d0)),
                                           ad->AbscisseReelToPixel(std::pow(10.0, d0 + 1)));
    if (!d.Valide) return;
    const int y0 = static_cast<int>(Nint(Min2(ad->OrdonneePrincipale.Get())));
    const int y1 = static_cast<int>(Nint(Max2(ad->OrdonneePrincipale.Get())));
    QPainter pc(&e->Centre->CanvasFond());
    std::unique_ptr<QPainter> pb(e->Bas ? new QPainter(&e->Bas->CanvasFond()) : nullptr);
    const int gw = e->Gauche ? e->Gauche->width() : 0;
    int Lp = 0;
    // Goes one step beyond the last whole decade, because the subdivisions are drawn below each
    // power. From 20 to 5000, d0 = 1 and n = 3, so the last turn is 10^4 and fills in 1000 to
    // 10000.
    for (int32_t j = 0; j <= d.n; ++j) {
        if (d.k != 0 && j % (d.k + 1) != 0) continue;
        const int32_t ex = j + d.d0;
        const double v = std::pow(10.0, ex);
        const int x = ad->AbscisseReelToPixel(v);
        if (!aSeulementGraduation) TFctGraphique::Ligne(pc, x, y0, x, y1, Noir(), 1, 1);
        int L = 0, ye = 0, he = 0;
        if (pb) {
            const QFont f7 = PoliceGraduation(false, false);
            pb->setFont(f7);
            pb->setPen(Noir());
            const QFontMetrics m7(f7);
            const QString dix = "10", exp = QString::number(ex);
            const int w10 = m7.horizontalAdvance(dix), h10 = m7.height(), we = m7.horizontalAdvance(exp);
            he = m7.height();
            L = gw + x - (w10 + we + 2) / 2;
            ye = (e->Bas->height() - (he / 2 + h10)) / 2;
            Texte(*pb, L, ye + he / 2, dix);
            Texte(*pb, L + w10 + 2, ye, exp);
        }
        int dernier = 0;
        for (int t = 1; t <= d.s; ++t) {
            const double r = static_cast<double>(t) / (d.s + 1);
            // Subdivisions are fractions of the decade's upper end: for v = 1000 and s = 9 they
            // fall at 100, 200 and so on up to 900.
            const int xs = ad->AbscisseReelToPixel(v * r);
            if (!aSeulementGraduation) TFctGraphique::Ligne(pc, xs, y0, xs, y1, Noir(), 1, 0);
            if (!pb) continue;
            const QFont f8 = PoliceGraphe("Verdana", 8);
            pb->setFont(f8);
            pb->setPen(QColor(255, 164, 164));
            const QString ts = QString::fromStdString(NotationEx(a, r, 0, false, false));
            const int ws = QFontMetrics(f8).horizontalAdvance(ts);
            const int Ls = gw + xs - ws / 2;
            // A subdivision label is kept only if it clears the previous one by more than 5
            // pixels, lies right of the left margin, ends more than 5 pixels before this decade's
            // label and starts more than 15 pixels after the left edge of the last one. The lines
            // themselves are drawn regardless.
            if (Ls - dernier > 5 && Ls > gw && Ls + ws + 5 < L && Lp + 15 < Ls) {
                Texte(*pb, Ls, ye + he / 2 - 3, ts);
                dernier = Ls + ws;
            }
        }
        Lp = L;
    }
}

// Paints the bottom margin column by column, converting each centre pixel back to an abscissa read
// as a wavelength in metres. Columns that cannot be converted are left untouched.
void TTraceurGrille::TraceBandeCouleurs() {
    TEnsembleFlicker* e = Flicker();
    if (!e->Bas || !e->Centre) return;
    QPainter p(&e->Bas->CanvasFond());
    const int gw = e->Gauche ? e->Gauche->width() : 0;
    const int H = e->Bas->height();
    for (int c = 0; c < e->Centre->width(); ++c) {
        double lambda = 0;
        if (Adaptation()->Abscisse->AdapterInverse(c, &lambda) != S_OK) continue;
        // Visible light, 380 to 780 nm, by the usual piecewise approximation.
        const double nm = lambda * 1e9;
        double r = 0, g = 0, b = 0;
        if (nm >= 380 && nm < 440) { r = (440 - nm) / 60; b = 1; }
        else if (nm >= 440 && nm < 490) { g = (nm - 440) / 50; b = 1; }
        else if (nm >= 490 && nm < 510) { g = 1; b = (510 - nm) / 20; }
        else if (nm >= 510 && nm < 580) { r = (nm - 510) / 70; g = 1; }
        else if (nm >= 580 && nm < 645) { r = 1; g = (645 - nm) / 65; }
        else if (nm >= 645 && nm <= 780) { r = 1; }
        // Wavelengths outside the visible range leave all three components at 0 and give black.
        // 475 nm gives g = 0.7 and b = 1, hence the colour (0, 178, 255).
        p.setPen(QColor(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255)));
        p.drawLine(gw + c, 0, gw + c, H);
    }
}

void TTraceurGrille::TraceExposant(int32_t aPowerX, int32_t aPowerY1, int32_t aPowerY2) {
    // With this notation the labels already carry the whole power through their scale factor, so a
    // box would count it twice.
    if (ReglagesGraphe().TypeNotation == 0) return;
    TEnsembleFlicker* e = Flicker();
    const QFont f9 = PoliceGraphe("Verdana", 9, true), f7 = PoliceGraphe("Verdana", 7, true);
    const QFontMetrics m9(f9), m7(f7);
    const int h = m9.height();
    // The width allows for the longest expected exponent, so the box keeps the same size whatever
    // the power.
    const int b = m9.horizontalAdvance("x10") + m7.horizontalAdvance("-100");
    auto Boite = [&](TImageFlicker* pane, int gauche, int haut, int32_t exposant) {
        // A zero exponent draws nothing, which is how time and logarithmic abscissas, with both
        // powers cleared, end up without a box.
        if (!pane || exposant == 0) return;
        QPainter p(&pane->CanvasFond());
        p.setPen(Qt::white);
        p.setBrush(Qt::white);
        p.drawRect(gauche, haut, b, h + 8);
        p.setPen(Rouge());
        p.setFont(f9);
        Texte(p, gauche, haut + 6 - m9.ascent() + m9.ascent(), "x10");
        p.setFont(f7);
        Texte(p, gauche + m9.horizontalAdvance("x10"), haut + 2, QString::number(exposant));
    };
    Boite(e->Gauche, 0, 7, aPowerY1);
    if (e->Droite) Boite(e->Droite, e->Droite->width() - b, 0, aPowerY2);
    if (e->Bas) Boite(e->Bas, e->Bas->width() - 7 - b, 1, aPowerX);
}
