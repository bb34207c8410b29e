/*
 * Keeps the horizontal spans of the curve names in a graph's strip and answers which curve lies
 * under a column; it also finds the data point nearest to the mouse and reads a curve between two
 * of its points. The searches share one walk over the graph's displays, which resolves the two
 * variables of each and hands them to a callback, either as interfaces or as locked arrays. Arrays
 * whose ascending order is established by TOrdreAbscisses are bisected through TColonnesTriees,
 * the others are read from end to end. Distances are compared in pixels, after conversion by the
 * adaptation object, and NaN values are skipped.
 */
#include "app/graph/listeemplacementcourbe.h"

#include "app/graph/ensembleadaptation.h"
#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"

#include "shared/safearray.h"

#include <algorithm>
#include <cmath>
#include <functional>

// Resolved again at each call from the stored identifier, since the entry holds no curve pointer.
// The result is null without a manager or when the lookup fills nothing in.
ComPtr<ICourbe2D> TEmplacementCourbe::C2D() const {
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) m->RechercherCourbeParIDF(Courbe, c.Put());
    return c;
}

ComPtr<IAffichage> TEmplacementCourbe::AFF() const {
    ComPtr<IAffichage> a;
    if (ComPtr<IAffichages> m = ManagerAffichages()) m->Get_AffichageParIDF(Affichage, a.Put());
    return a;
}

TEmplacementCourbe& TListeEmplacementCourbe::Ajoute(int aXDebut, int aXFin, ICourbe2D* aCourbe2D,
                                                    const TGUID& aAffichage, bool aOrdonneePrincipale) {
    // A null curve is accepted: its entry keeps the zero identifier.
    TGUID idf{};
    if (aCourbe2D) OleCheck(aCourbe2D->Get_IDF(&idf));
    // Each entry has its own allocation, so the returned reference stays valid when the vector
    // grows, until Clear.
    Fliste.push_back(std::make_unique<TEmplacementCourbe>(aXDebut, aXFin, idf, aAffichage, aOrdonneePrincipale));
    return *Fliste.back();
}

// Both bounds are excluded: a span from 10 to 50 answers for 11 to 49. Where spans overlap, the
// entry added first wins.
const TEmplacementCourbe* TListeEmplacementCourbe::Trouve(int x) const {
    for (const auto& e : Fliste)
        if (e->Xdebut < x && x < e->XFin) return e.get();
    return nullptr;
}

ComPtr<ICourbe2D> TListeEmplacementCourbe::Retrouve(int x) const {
    const TEmplacementCourbe* e = Trouve(x);
    // The first span containing x decides alone. If its name is not displayed the answer is null,
    // even when a later span also contains x.
    return e && e->NomAffiche ? e->C2D() : ComPtr<ICourbe2D>();
}

ComPtr<IAffichage> TListeEmplacementCourbe::RetrouveAffichage(int x) const {
    const TEmplacementCourbe* e = Trouve(x);
    return e && e->NomAffiche ? e->AFF() : ComPtr<IAffichage>();
}

// Gives the curves of the principal ordinate whose names are not displayed, when x is strictly
// inside the zone Xmin1Plus to Xmax1Plus. With the initial bounds 0 and 0 no column qualifies, so
// the list is empty.
std::vector<std::string> TListeEmplacementCourbe::RetrouvePlusPrincipale(int x) const {
    std::vector<std::string> r;
    if (Xmin1Plus < x && x < Xmax1Plus)
        for (const auto& e : Fliste)
            if (!e->NomAffiche && e->OrdonneePrincipale) r.push_back(GUIDToString(e->Courbe));
    return r;
}

std::vector<std::string> TListeEmplacementCourbe::RetrouvePlusSecondaire(int x) const {
    std::vector<std::string> r;
    if (Xmin2Plus < x && x < Xmax2Plus)
        for (const auto& e : Fliste)
            if (!e->NomAffiche && !e->OrdonneePrincipale) r.push_back(GUIDToString(e->Courbe));
    return r;
}

// Curves are compared by identifier, not by pointer, so two interfaces to the same curve match.
// The index follows the order of the Ajoute calls; -1 means null or absent.
int TListeEmplacementCourbe::RetourneIndex(ICourbe2D* aCourbe2D) const {
    if (!aCourbe2D) return -1;
    TGUID idf{};
    OleCheck(aCourbe2D->Get_IDF(&idf));
    for (size_t i = 0; i < Fliste.size(); ++i)
        if (Fliste[i]->Courbe == idf) return static_cast<int>(i);
    return -1;
}

namespace {
// Every display of the graph with its view (abscissa and shown variable as a curve).
void ParcourtVues(const TGUID& graphe,
                  const std::function<void(IAffichage*, ICourbe2D*, ICourbe1D*, ICourbe1D*, int32_t)>& f) {
    ComPtr<IAffichages> aff = ManagerAffichages();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!aff || !courbes) return;
    int32_t n = 0;
    OleCheck(aff->NbAffichage(graphe, &n));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> a;
        OleCheck(aff->Get_AffichageGraphique(graphe, i, a.Put()));
        if (!a) continue;
        TGUID cy{}, cx{};
        WordBool isX = 0, isY = 0;
        OleCheck(a->Get_IDFCourbe2D(&cy));
        OleCheck(a->Get_IDFAbscisee(&cx));
        OleCheck(a->Get_IDFCourbe2D_IsX(&isX));
        OleCheck(a->Get_IDFAbscisee_IsY(&isY));
        ComPtr<ICourbe2D> y2, x2;
        courbes->RechercherCourbeParIDF(cy, y2.Put());
        courbes->RechercherCourbeParIDF(cx, x2.Put());
        // A display whose ordinate or abscissa curve cannot be found is passed over, and the walk
        // goes on with the next one.
        if (!y2 || !x2) continue;
        ComPtr<ICourbe1D> vy, vx;
        // The ordinate is normally the Y of its curve and the abscissa the X of its own; each flag
        // swaps that choice for one variable.
        OleCheck(isX ? y2->Get_X(vy.Put()) : y2->Get_Y(vy.Put()));
        OleCheck(isY ? x2->Get_Y(vx.Put()) : x2->Get_X(vx.Put()));
        if (!vx || !vy) continue;
        int32_t nx = 0, ny = 0;
        OleCheck(vx->Get_NbData(&nx));
        OleCheck(vy->Get_NbData(&ny));
        // The shorter count is passed, so that an index below n exists in both variables. The
        // curve passed is the one that supplies the ordinate.
        f(a.Get(), y2.Get(), vx.Get(), vy.Get(), std::min(nx, ny));
    }
}

double Valeur(ICourbe1D* v, int32_t i) {
    double r = 0;
    OleCheck(v->Get_Valeur(i, &r));
    return r;
}

bool Principale(IAffichage* a) {
    WordBool p = 0;
    OleCheck(a->Get_OrdonneePrincipale(&p));
    return p != 0;
}
} // namespace

int32_t TOrdreAbscisses::PartieTriee(const double* x, int32_t n) {
    if (!x || n <= 0) return 0;
    // An array is recognised by its address and length alone. Values rewritten in place go
    // unnoticed until Oublie, hence the need to call it when the data may have changed.
    auto e = std::find_if(FEntrees.begin(), FEntrees.end(), [&](const TEntree& t) { return t.X == x && t.N == n; });
    int32_t k = 0;
    if (e != FEntrees.end()) {
        if (e->Triee < 0 || e->Triee == n) return e->Triee;
        // The value just after the known part is still NaN: no point was added there, and the
        // remembered length is returned without reading further.
        if (x[e->Triee] != x[e->Triee]) return e->Triee;
        k = e->Triee; // points added since: checked from there
    }
    while (k < n && x[k] == x[k] && (k == 0 || x[k - 1] <= x[k])) ++k;
    // The scan stopped at a NaN, at a descent or at the end. A number found from there on means
    // the array is not sorted: {1, 2, 2, NaN} gives 3, while {1, 3, 2} and {1, NaN, 2} give -1.
    int32_t r = k;
    for (int32_t i = k; i < n; ++i)
        if (x[i] == x[i]) {
            r = -1;
            break;
        }
    if (e == FEntrees.end()) {
        // Dropping the whole memory at 64 entries bounds its size; the cost is one new scan per
        // array.
        if (FEntrees.size() >= 64) FEntrees.clear();
        FEntrees.push_back({x, n, r});
    } else {
        e->Triee = r;
    }
    return r;
}

namespace {
// Every display of the graph with its variables' arrays (locked while f runs).
void ParcourtTableaux(const TGUID& graphe,
                      const std::function<void(IAffichage*, ICourbe2D*, const double*, const double*, int32_t)>& f) {
    ParcourtVues(graphe, [&](IAffichage* a, ICourbe2D* c, ICourbe1D* vx, ICourbe1D* vy, int32_t n) {
        PSafeArray px = nullptr, py = nullptr;
        OleCheck(vx->Get_Data(&px));
        OleCheck(vy->Get_Data(&py));
        TSafeArrayLock lx(px), ly(py);
        if (!px || !py) return;
        // The count is reduced again to the real array lengths, since the pointers are then
        // indexed without further checks.
        f(a, c, px->Data(), py->Data(), std::min({n, px->Length(), py->Length()}));
    });
}

// The columns of a sorted abscissa array x[0..m) as a non-decreasing key (the column, or its
// opposite on a reversed axis), searched by bisection.
struct TColonnesTriees {
    TEnsembleAdaptation& ad;
    const double* x;
    int32_t m;
    int64_t sens = 1;
    TColonnesTriees(TEnsembleAdaptation& a, const double* v, int32_t n) : ad(a), x(v), m(n) {
        // Reads both ends, so n must be at least 1. On a reversed axis, columns 300, 200, 100
        // become keys -300, -200, -100, and a searched column must be multiplied by sens too.
        if (Cle(0) > Cle(m - 1)) sens = -1;
    }
    int64_t Cle(int32_t i) const { return sens * ad.AbscisseReelToPixel(x[i]); }
    // First index whose key is at least t (strictly more than t with apres).
    int32_t Premier(int64_t t, bool apres) const {
        // Keys before bas fail the test and those from haut on pass it, so m is returned when none
        // passes. With keys 5, 7, 7, 9, Premier(7, false) is 1 and Premier(7, true) is 3: indexes
        // 1 and 2 hold column 7.
        int32_t bas = 0, haut = m;
        while (bas < haut) {
            const int32_t milieu = bas + (haut - bas) / 2;
            const int64_t c = Cle(milieu);
            if (apres ? c <= t : c < t)
                bas = milieu + 1;
            else
                haut = milieu;
        }
        return bas;
    }
};
} // namespace

// Works in two passes: the first finds the smallest column distance over the displays, the second
// keeps, among the points at exactly that distance, the one nearest to row Y. Both must measure
// columns in the same way, as the second tests for equality.
bool RecherchePointProcheAbscisse(TEnsembleAdaptation& ad, const TGUID& graphe, int X, int limite, TGUID& courbe,
                                  bool& abscissePropre, bool& ordonneePrincipale, ComPtr<ICourbe2D>& vue, int& point,
                                  int Y, TOrdreAbscisses* ordre) {
    courbe = GUID_NULL;
    TOrdreAbscisses local;
    TOrdreAbscisses& o = ordre ? *ordre : local;
    const bool log = EchelleLog(ad.Abscisse.Get());
    // The length of the part of x to bisect; 0 to read it whole (unsorted, or values a log axis
    // cannot place, whose columns are not in order).
    auto Triee = [&](const double* x, int32_t n) -> int32_t {
        const int32_t m = o.PartieTriee(x, n);
        // In a sorted array a positive first value makes the whole part positive, so this one test
        // is enough for a logarithmic axis.
        return m > 0 && !(log && !(x[0] > 0)) ? m : 0;
    };
    auto Ecart = [&](double x) -> int64_t { return std::llabs(static_cast<int64_t>(X) - ad.AbscisseReelToPixel(x)); };
    // Starting from limite, a point exactly that far away is still accepted by the second pass,
    // and a farther one never is.
    int64_t best = limite;
    ParcourtTableaux(graphe, [&](IAffichage*, ICourbe2D*, const double* x, const double*, int32_t n) {
        if (const int32_t m = Triee(x, n)) {
            const TColonnesTriees t(ad, x, m);
            const int64_t cible = t.sens * X;
            const int32_t i = t.Premier(cible, false);
            // The nearest column is one of the two around the target. For X = 100 and keys 90 and
            // 104, the distances are 4 and 10, so best becomes 4.
            if (i < m) best = std::min(best, t.Cle(i) - cible);
            if (i > 0) best = std::min(best, cible - t.Cle(i - 1));
            return;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (x[i] != x[i]) continue;
            best = std::min<int64_t>(best, Ecart(x[i]));
        }
    });
    bool trouve = false;
    int64_t bestDy = 0;
    ParcourtTableaux(graphe, [&](IAffichage* a, ICourbe2D* c, const double* x, const double* y, int32_t n) {
        const bool p = Principale(a);
        auto Examine = [&](int32_t i) {
            if (x[i] != x[i] || y[i] != y[i]) return;
            if (Ecart(x[i]) != best) return;
            const int64_t dy = std::llabs(static_cast<int64_t>(Y) - ad.OrdonneeReelToPixel(y[i], p));
            // On equal row distances the point examined first stays.
            if (trouve && dy >= bestDy) return;
            trouve = true;
            bestDy = dy;
            point = i;
            vue = ComPtr<ICourbe2D>(c);
            OleCheck(a->Get_IDFCourbe2D(&courbe));
            ordonneePrincipale = p;
            TGUID ab{};
            OleCheck(a->Get_IDFAbscisee(&ab));
            // True when abscissa and ordinate come from the same curve.
            abscissePropre = ab == courbe;
        };
        if (const int32_t m = Triee(x, n)) {
            // The points at best columns from X: left of it first, as a reading in index order would.
            const TColonnesTriees t(ad, x, m);
            const int64_t cible = t.sens * X;
            // At distance 0 both sides are the same column, which is then examined once.
            // Otherwise, with X = 100 and best = 4, keys 96 and 104 are examined.
            for (int cote = 0; cote < (best == 0 ? 1 : 2); ++cote) {
                const int64_t k = cote == 0 ? cible - best : cible + best;
                for (int32_t i = t.Premier(k, false), fin = t.Premier(k, true); i < fin; ++i) Examine(i);
            }
            return;
        }
        for (int32_t i = 0; i < n; ++i) Examine(i);
    });
    // courbe was already reset on entry; abscissePropre and ordonneePrincipale keep the caller's
    // values when nothing is found.
    if (!trouve) {
        point = -1;
        vue = nullptr;
    }
    return trouve;
}

void RecherchePointProche(TEnsembleAdaptation& ad, const TGUID& graphe, int X, TInfoCourbeSurvole& info, int Y) {
    info.OK = false;
    // The search starts at 11 but a point counts as hovered up to 10 pixels. One between the two
    // may be recorded on the way, and is erased at the end if nothing nearer follows.
    double best = 11;
    bool proche = false;
    ParcourtVues(graphe, [&](IAffichage* a, ICourbe2D* c, ICourbe1D* vx, ICourbe1D* vy, int32_t n) {
        const bool p = Principale(a);
        for (int32_t i = 0; i < n; ++i) {
            const double x = Valeur(vx, i), y = Valeur(vy, i);
            if (x != x || y != y) continue;
            // Large gaps are cut to a value still above the best distance, so distant points lose
            // without huge squares: with best = 11 the cap is 242.
            const double cap = static_cast<double>(Nint(2 * best * best));
            const double dx = std::min<double>(cap, std::fabs(double(X) - ad.AbscisseReelToPixel(x)));
            const double dy = std::min<double>(cap, std::fabs(double(Y) - ad.OrdonneeReelToPixel(y, p)));
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                info.OK = d <= 10;
                proche = proche || info.OK;
                info.CourbeSurvolee = ComPtr<ICourbe2D>(c);
                info.AffichageSurvolee = ComPtr<IAffichage>(a);
                info.NumeroPointEncours = i;
            }
        }
    });
    if (!proche) {
        info.NumeroPointEncours = -1;
        info.CourbeSurvolee = nullptr;
        info.AffichageSurvolee = nullptr;
    }
}

// The columns, rows and values returned keep what the caller put there when the curve is null, is
// not displayed or has fewer than two usable points.
void InterpolationCourbeLiee(TEnsembleAdaptation& ad, const TGUID& graphe, int X, ICourbe2D* courbe, double& xReel,
                             double& yPrincipal, double& ySecondaire, bool& surSecondaire, int& xa, int& ya, int& xb,
                             int& yb, TOrdreAbscisses* ordre) {
    if (!courbe) return;
    TGUID idc{};
    OleCheck(courbe->Get_IDF(&idc));
    TOrdreAbscisses local;
    TOrdreAbscisses& o = ordre ? *ordre : local;
    const bool log = EchelleLog(ad.Abscisse.Get());
    bool fait = false;
    ParcourtTableaux(graphe, [&](IAffichage* a, ICourbe2D* c, const double* x, const double* y, int32_t n) {
        TGUID ic{};
        OleCheck(c->Get_IDF(&ic));
        // The walk cannot be interrupted, so fait makes the displays after the first usable one of
        // this curve return at once.
        if (fait || ic != idc || n < 2) return;
        fait = true;
        const bool p = Principale(a);
        surSecondaire = !p;
        // k: the last point of the nearest column; m: the points the neighbour is taken among.
        int32_t k = 0, m = n;
        double xmin = NaNGraphe(), xmax = NaNGraphe();
        const int32_t triee = o.PartieTriee(x, n);
        if (triee >= 2 && !(log && !(x[0] > 0))) {
            m = triee;
            xmin = x[0];
            xmax = x[m - 1];
            const TColonnesTriees t(ad, x, m);
            const int64_t cible = t.sens * X;
            // On a tie the column with the higher key wins: for X = 100 between keys 96 and 104,
            // the second is taken. The full reading below also keeps the last of equal distances.
            const int32_t i = t.Premier(cible, false);
            if (i < m && (i == 0 || t.Cle(i) - cible <= cible - t.Cle(i - 1)))
                k = t.Premier(t.Cle(i), true) - 1;
            else
                k = i - 1;
        } else {
            // The neighbour is never taken in the NaN tail.
            while (m > 0 && x[m - 1] != x[m - 1]) --m;
            if (m < 2) return;
            int64_t best = INT64_MAX;
            for (int32_t i = 0; i < m; ++i) {
                if (x[i] != x[i]) continue;
                // Comparing with itself detects the initial NaN, which the first real abscissa
                // replaces.
                xmin = xmin == xmin ? std::min(xmin, x[i]) : x[i];
                xmax = xmax == xmax ? std::max(xmax, x[i]) : x[i];
                const int64_t d = std::llabs(static_cast<int64_t>(X) - ad.AbscisseReelToPixel(x[i]));
                if (d <= best) {
                    best = d;
                    k = i;
                }
            }
        }
        // An end point has one possible neighbour. Elsewhere a point left of X takes the next
        // index, and the others the previous one.
        const int32_t j =
            k == 0 ? 1 : (k == m - 1 ? m - 2 : (ad.AbscisseReelToPixel(x[k]) < X ? k + 1 : k - 1));
        xa = ad.AbscisseReelToPixel(x[k]);
        ya = ad.OrdonneeReelToPixel(y[k], p);
        xb = ad.AbscisseReelToPixel(x[j]);
        yb = ad.OrdonneeReelToPixel(y[j], p);
        double pente = 0, origine = 0;
        // Two points in one column have no slope, so the middle row is used: rows 100 and 140 give
        // 120. Otherwise the line is in pixels: from (100, 200) to (110, 180), pente is -2 and
        // origine 400, so column 105 gives row 190.
        if (xa == xb) {
            origine = static_cast<double>((static_cast<int64_t>(ya) + yb) / 2);
        } else {
            pente = double(yb - ya) / double(xb - xa);
            origine = ya - xa * pente;
        }
        // Outside the curve's abscissas the reading stays at its nearest end. The column is then
        // recomputed from the limited value, so that the row matches xReel and not X.
        xReel = std::clamp(ad.AbscissePixelToReel(X), xmin, xmax);
        const int col = ad.AbscisseReelToPixel(xReel);
        const int ligne = static_cast<int>(Nint(pente * col + origine));
        // The same row is read on both ordinate axes; surSecondaire tells which one the curve is
        // drawn on.
        yPrincipal = ad.OrdonneePixelToReel(ligne, true);
        ySecondaire = ad.OrdonneePixelToReel(ligne, false);
    });
}

void MemoriseEmplacementCourbe(const TGUID& aCourbe, const TGUID& aSource, int aType, const std::string& aNom,
                               const std::string& aGuidTexte, bool o1, bool o2, bool o3, bool o4, bool o5, bool o6,
                               bool o7, bool o8) {
    // The text sent depends on the type: 3 and 4 append the identifier text after a "¤", 1
    // replaces the name by it, and other types, or a null identifier, leave the name alone.
    std::string nom = aNom;
    const bool guidNonNul = !TFctGuid::StringGuidisNull(aGuidTexte);
    if ((aType == 3 || aType == 4) && guidNonNul)
        nom = aNom + "¤" + aGuidTexte;
    else if (aType == 1 && guidNonNul)
        nom = aGuidTexte;
    const std::string p3 = GUIDToString(aCourbe) + "\r\n" + GUIDToString(aSource) + "\r\n" + nom + "\r\n";
    // One bit per option, the first being the lowest: o1 and o3 alone give 1 + 4 = 5.
    const int p2 = o1 * 1 + o2 * 2 + o3 * 4 + o4 * 8 + o5 * 16 + o6 * 32 + o7 * 64 + o8 * 128;
    AvertirGraphe(aType, p2, p3, 48);
}
