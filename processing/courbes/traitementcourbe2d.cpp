/*
 * Carries out the curve operations of the 2D processing object: derivatives, integrals, splines,
 * filters, smoothing, resampling, detection and differential equations. An operation typically
 * reads its source into a TPoints, calls a numerical kernel on plain arrays, then sizes and writes
 * the destination. Deriver and Bezier can instead work directly on locked arrays through TVue and
 * TSortie, provided the variables involved are distinct. The equation solvers share
 * EquationSurCourbes, which loads and writes back the curves around the solver. Public methods are
 * noexcept, so their bodies run inside SafeCall, where the helpers may raise errors.
 */
#include "processing/courbes/traitementcourbe2d.h"
#include "processing/courbes/unitesresultat.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/texte/fctguid.h"
#include "processing/courbes/accescourbe.h"
#include "processing/courbes/detectioncourbes.h"
#include "processing/mesures/equadiff.h"
#include "processing/noyaux/derivees.h"
#include "processing/noyaux/filtresrecursifs.h"
#include "processing/noyaux/integrales.h"
#include "processing/noyaux/lissagebezier.h"
#include "processing/noyaux/reechantillonnage.h"
#include "processing/noyaux/splines.h"
#include "processing/noyaux/statistiquesblocs.h"
#include "processing/racine/etattraitement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace acces_courbe;
using Valeurs = std::vector<double>;

namespace {

// The registration happens while static objects are initialised, as a side effect of giving this
// constant its value; nothing here reads it afterwards.
[[maybe_unused]] const bool kEnregistre = EnregistreFabrique(TFabrique::TraitementCourbe2D, [](void** out) {
    // Detach hands the reference over to the receiver of out; otherwise p would release it on
    // leaving the function.
    ComPtr<ITraitementCourbe2D> p = TExceptionCOM::Create<TTraitementCourbe2D>();
    *out = p.Detach();
});

// The points of a source: its variables and scratch copies of their first n values.
struct TPoints {
    // The variables stay referenced next to the copies because units, names and abscissas are
    // still taken from them after the computation.
    ComPtr<ICourbe1D> x, y;
    int n = 0;
    Valeurs X, Y;
};

// Both arrays are copied before an operation writes its result, so these copies stay valid even
// when the destination is the source curve.
TPoints Points(ICourbe2D* courbe) {
    TPoints p;
    p.x = Abscisse(courbe);
    p.y = Ordonnee(courbe);
    p.n = NbPoints(courbe);
    p.X = Lire(p.x.Get(), p.n);
    p.Y = Lire(p.y.Get(), p.n);
    return p;
}

// The ordinate comes first in the parameters, the abscissa second. Variables of different lengths
// are cut to the shorter one: 100 ordinates and 80 abscissas give n = 80.
TPoints Points(ICourbe1D* ordonnee, ICourbe1D* abscisse) {
    TPoints p;
    p.x = ComPtr<ICourbe1D>(Requise(abscisse));
    p.y = ComPtr<ICourbe1D>(Requise(ordonnee));
    p.n = std::min(NbValeurs(abscisse), NbValeurs(ordonnee));
    p.X = Lire(abscisse, p.n);
    p.Y = Lire(ordonnee, p.n);
    return p;
}

// The source's values read where they lie, for an operation whose destination is another curve:
// its arrays stay locked while the view lives. A destination sharing a variable with the source
// gets scratch copies instead.
class TVue {
public:
    TVue(ICourbe2D* source, ICourbe2D* destination) {
        x = Abscisse(source);
        y = Ordonnee(source);
        n = NbPoints(source);
        const ComPtr<ICourbe1D> dx = Abscisse(destination), dy = Ordonnee(destination);
        // All four pairings are compared, since a result's abscissa may also be the source's
        // ordinate. Writing into a shared variable would change values that are still to be read.
        const bool partage = dx.Get() == x.Get() || dx.Get() == y.Get() || dy.Get() == x.Get() || dy.Get() == y.Get();
        PSafeArray ax = nullptr, ay = nullptr;
        OleCheck(x->Get_Data(&ax));
        OleCheck(y->Get_Data(&ay));
        // Direct reading also needs both arrays to exist and to hold n values; otherwise the
        // copies are used. Users of X and Y see no difference between the two cases.
        if (!partage && ax && ay && ax->Length() >= n && ay->Length() >= n) {
            fVerrouX = std::make_unique<TSafeArrayLock>(ax);
            fVerrouY = std::make_unique<TSafeArrayLock>(ay);
            X = ax->Data();
            Y = ay->Data();
        } else {
            fX = Lire(x.Get(), n);
            fY = Lire(y.Get(), n);
            X = fX.data();
            Y = fY.data();
        }
    }
    ComPtr<ICourbe1D> x, y;
    int n = 0;
    // Points either into a locked array or into fX, so it must not be used once the view is gone.
    const double* X = nullptr;
    const double* Y = nullptr;

private:
    Valeurs fX, fY;
    // Declared after x and y and therefore destroyed before them: the locks go while the variables
    // are still referenced.
    std::unique_ptr<TSafeArrayLock> fVerrouX, fVerrouY;
};

// A variable sized n, its array locked while it is written.
class TSortie {
public:
    TSortie(ICourbe1D* v, int n) {
        // Sizing comes before Get_Data so that the array fetched, checked and locked is the one
        // that has its final length.
        Dimensionner(v, n);
        PSafeArray a = nullptr;
        OleCheck(v->Get_Data(&a));
        if (!a || a->Length() < n) LeveErreurType<EPointeurNonAlloue>();
        fVerrou = std::make_unique<TSafeArrayLock>(a);
        Data = a->Data();
    }
    // Valid as long as this object lives, since the lock ends with it.
    double* Data = nullptr;

private:
    std::unique_ptr<TSafeArrayLock> fVerrou;
};

// A result written through TSortie needs its two variables apart.
bool VariablesDistinctes(ICourbe2D* courbe) {
    // With one variable in both roles, two TSortie objects would lock and fill the same array, and
    // the ordinates would overwrite the abscissas.
    return Abscisse(courbe).Get() != Ordonnee(courbe).Get();
}

// Destination sized n, its abscissas the source's; returns them.
Valeurs PrepareDestination(const TPoints& s, ICourbe2D* destination) {
    Dimensionner(destination, s.n);
    ComPtr<ICourbe1D> dx = Abscisse(destination);
    // The abscissas are copied from the variable itself, then read back, so that the caller
    // evaluates at the values the destination really holds.
    CopierValeurs(s.x.Get(), s.n, dx.Get());
    return Lire(dx.Get(), s.n);
}

// Expects a destination already sized to n and vectors of at least n values; longer vectors are
// allowed, as in Seuils, where just the first k are written.
void EcrireCourbe(ICourbe2D* destination, const Valeurs& X, const Valeurs& Y, int n) {
    Ecrire(Abscisse(destination).Get(), X.data(), n);
    Ecrire(Ordonnee(destination).Get(), Y.data(), n);
}

// Meant for results whose length differs from the source's or is known late: the size is set
// first, then both variables are written.
void ResultatCourbe(ICourbe2D* destination, const Valeurs& X, const Valeurs& Y, int n) {
    Dimensionner(destination, n);
    EcrireCourbe(destination, X, Y, n);
}

std::string UniteVariable(ICourbe1D* v) {
    std::string u;
    if (v) OleCheck(v->Get_Unite(&u));
    return u;
}

// A derivative carries the ordinate's unit over the abscissa's (twice for the second one).
void UniteDerivee(const TPoints& s, ICourbe2D* destination, int ordre) {
    try {
        std::string u = UniteVariable(s.y.Get());
        const std::string x = UniteVariable(s.x.Get());
        for (int i = 0; i < ordre; ++i)
            u = unites_resultat::Quotient(u, x);
        // No unit is written as the document writes it: the null identifier.
        OleCheck(Ordonnee(destination)->Set_Unite(u.empty() ? GUIDToString(TGUID{}) : u));
    } catch (const std::exception&) {
        // The values stand without their unit.
    }
}

// An integral carries the ordinate's unit times the abscissa's.
void UniteIntegrale(const TPoints& s, ICourbe2D* destination) {
    try {
        const std::string u = unites_resultat::Produit(UniteVariable(s.y.Get()), UniteVariable(s.x.Get()));
        OleCheck(Ordonnee(destination)->Set_Unite(u.empty() ? GUIDToString(TGUID{}) : u));
    } catch (const std::exception&) {
        // The values stand without their unit.
    }
}

void Derive(const TPoints& s, ICourbe2D* destination, int lissage) {
    const int n = s.n;
    const Valeurs Xd = PrepareDestination(s, destination);
    Valeurs D(static_cast<size_t>(n));
    // The last array of abscissas says where the derivative is evaluated; here these are the
    // destination's, equal to the source's.
    DeriveesAuxAbscisses(n, s.X.data(), s.Y.data(), D.data(), Xd.data(), n, 3);
    if (lissage > 0) {
        Valeurs SX(D.size()), SY(D.size());
        // The smoothing yields abscissas as well as ordinates, so both replace what
        // PrepareDestination had written.
        LissageBezier(n, s.X.data(), D.data(), n, SX.data(), SY.data(), lissage);
        EcrireCourbe(destination, SX, SY, n);
    } else {
        Ecrire(Ordonnee(destination).Get(), D.data(), n);
    }
    UniteDerivee(s, destination, 1);
}

// With lissage 0 the first derivative is simply derived again. Otherwise each derivation is
// followed by a smoothing, because deriving amplifies noise and the second pass would amplify it
// again.
void DeriveSeconde(const TPoints& s, ICourbe2D* destination, int lissage) {
    UniteDerivee(s, destination, 2);
    const int n = s.n;
    const Valeurs Xd = PrepareDestination(s, destination);
    Valeurs D1(static_cast<size_t>(n)), D2(D1.size());
    if (lissage == 0) {
        DeriveesAuxAbscisses(n, s.X.data(), s.Y.data(), D1.data(), Xd.data(), n, 3);
        // Takes the first derivative as its ordinates, which is why D1 must be complete before
        // this call.
        DeriveesAuxAbscisses(n, Xd.data(), D1.data(), D2.data(), Xd.data(), n, 3);
        Ecrire(Ordonnee(destination).Get(), D2.data(), n);
        return;
    }
    DeriveesAuxAbscisses(n, s.X.data(), s.Y.data(), D1.data(), s.X.data(), n, 3);
    Valeurs LX(D1.size()), LY(D1.size());
    // This intermediate smoothing has a fixed setting; the caller's lissage acts on the final one
    // alone.
    LissageBezier(n, s.X.data(), D1.data(), n, LX.data(), LY.data(), 10);
    // The smoothing may move the abscissas, so the second derivation uses LX, the ones that belong
    // to LY.
    DeriveesAuxAbscisses(n, LX.data(), LY.data(), D2.data(), LX.data(), n, 3);
    Valeurs SX(D1.size()), SY(D1.size());
    // A negative lissage selects the default of 13: -1 gives 13, while 5 stays 5.
    LissageBezier(n, LX.data(), D2.data(), n, SX.data(), SY.data(), lissage > 0 ? lissage : 13);
    EcrireCourbe(destination, SX, SY, n);
}

void IntegreCumule(const TPoints& s, ICourbe2D* destination) {
    ComPtr<ICourbe1D> dx = Abscisse(destination);
    Dimensionner(destination, s.n);
    CopierUnite(s.x.Get(), dx.Get());
    CopierValeurs(s.x.Get(), s.n, dx.Get());
    Valeurs I(static_cast<size_t>(s.n));
    // Integrates the copies in s, which the writing of the destination's abscissas just before has
    // not touched.
    IntegraleCumulee(s.n, s.X.data(), s.Y.data(), I.data());
    Ecrire(Ordonnee(destination).Get(), I.data(), s.n);
    // Comes after the values, and a failure to build the unit leaves them in place.
    UniteIntegrale(s, destination);
}

// The destination is an input too: its abscissas are the places where the spline is evaluated, so
// they must be filled in before the call. Its ordinates alone are written, m of them, whatever the
// number of source points.
void Spline(ICourbe2D* source, ICourbe2D* destination, bool formeB) {
    const TPoints s = Points(source);
    ComPtr<ICourbe1D> dx = Abscisse(destination);
    const int m = NbValeurs(dx.Get());
    const Valeurs A = Lire(dx.Get(), m);
    Valeurs V(static_cast<size_t>(m));
    if (formeB)
        SplineNaturelleB(s.n, s.X.data(), s.Y.data(), A.data(), V.data(), m);
    else
        SplineNaturelleN(s.n, s.X.data(), s.Y.data(), A.data(), V.data(), m);
    Ecrire(Ordonnee(destination).Get(), V.data(), m);
}

// PasseBande alone takes two frequencies; the other kinds leave f2 unread.
enum class TFiltre { PasseBas1, PasseBas2, PasseHaut1, PasseBande };

void Filtre(ICourbe2D* source, ICourbe2D* destination, TFiltre genre, double f1, double f2) {
    const TPoints s = Points(source);
    const int n = s.n;
    // The sampling step needs two points. With fewer, the call ends without touching the
    // destination.
    if (n <= 1) return;
    Requise(destination);
    // The first interval stands for the whole curve, so the filters assume evenly spaced samples.
    const double dt = s.X[1] - s.X[0];
    Valeurs F(static_cast<size_t>(n));
    switch (genre) {
    case TFiltre::PasseBas1:
        // The filters take the frequency as a fraction of the sampling rate: a step of 0.001 and
        // f1 = 50 give 0.05.
        PasseBasOrdre1(n, s.Y.data(), F.data(), dt * f1);
        break;
    case TFiltre::PasseBas2:
        PasseBasOrdre2(n, s.Y.data(), F.data(), dt * f1);
        break;
    case TFiltre::PasseHaut1:
        PasseHautOrdre1(n, s.Y.data(), F.data(), dt * f1);
        break;
    case TFiltre::PasseBande:
        PasseBandeOrdre2(n, s.Y.data(), F.data(), dt * f1, dt * f2);
        break;
    }
    // The destination is changed after filtering has finished, so an error raised by a filter
    // leaves it as it was.
    PrepareDestination(s, destination);
    ComPtr<ICourbe1D> dx = Abscisse(destination), dy = Ordonnee(destination);
    // Filtering keeps the nature of the signal: the ordinate keeps its unit, the abscissa both its
    // unit and its name.
    CopierUnite(s.y.Get(), dy.Get());
    CopierUniteEtNom(s.x.Get(), dx.Get());
    Ecrire(dy.Get(), F.data(), n);
}

void Interpolation(ICourbe2D* source, ICourbe2D* destination, int c, int passes, int premier, int dernier) {
    const TPoints s = Points(source);
    Requise(destination);
    c = std::max(c, 0);
    // Asking for as many points as the source has copies them as they are: no resampling or
    // smoothing takes place, and premier and dernier are not looked at.
    if (c == s.n) {
        ResultatCourbe(destination, s.X, s.Y, c);
        return;
    }
    // Just the upper side is checked here; the -1 that InterpolationSegment gives for both indices
    // goes on to the resampling.
    if (premier > s.n - 1 || dernier > s.n - 1) LeveErreurType<ENumPointIncorrect>();
    Valeurs RX(static_cast<size_t>(c)), RY(RX.size());
    // dernier comes before premier, and the ordinates before the abscissas, in this parameter
    // list.
    ReechantillonnageLineaire(s.n, s.X.data(), s.Y.data(), dernier, premier, RY.data(), RX.data(), c);
    // More than 11 passes count as 11; zero or fewer skip the smoothing.
    passes = std::min(passes, 11);
    if (passes > 0) {
        Valeurs SX(RX.size()), SY(RX.size());
        LissagesBezierRepetes(c, RX.data(), RY.data(), passes, SX.data(), SY.data());
        ResultatCourbe(destination, SX, SY, c);
    } else {
        ResultatCourbe(destination, RX, RY, c);
    }
}

void Cretes(ICourbe2D* source, ICourbe2D* destination, double seuil, bool maxi) {
    const TPoints s = Points(source);
    Requise(destination);
    // The number of peaks is unknown beforehand, so the scratch arrays have the source's length,
    // which DetecteCretes cannot exceed.
    Valeurs SX(static_cast<size_t>(s.n)), SY(SX.size());
    const int k = DetecteCretes(s.n, s.X.data(), s.Y.data(), seuil, maxi, SX.data(), SY.data());
    Dimensionner(destination, s.n);
    ResultatCourbe(destination, SX, SY, k);
}

void Seuils(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination, double niveau, bool montant,
            bool descendant, bool abscissesSeules) {
    const TPoints s = Points(ordonnee, abscisse);
    Requise(destination);
    // n points have n - 1 segments with at most one crossing each, so n places are enough.
    Valeurs T(static_cast<size_t>(s.n));
    const int k = DetecteSeuils(s.n, s.X.data(), s.Y.data(), niveau, montant, descendant, T.data());
    Dimensionner(destination, s.n);
    Dimensionner(destination, k);
    // In this form the crossing abscissas go into the destination's ordinate variable; its
    // abscissa variable is sized but receives no values.
    if (abscissesSeules) {
        Ecrire(Ordonnee(destination).Get(), T.data(), k);
    } else {
        // Every crossing gets the level as its ordinate, which puts the points on the curve where
        // it meets the level.
        const Valeurs niveaux(T.size(), niveau);
        EcrireCourbe(destination, T, niveaux, k);
    }
}

// Whether the curve has an abscissa variable of its own to receive the abscissas.
ICourbe1D* AbscisseEcrite(ICourbe2D* courbe, ComPtr<ICourbe1D>& garde) {
    // Returns a plain pointer that garde keeps alive, so garde must outlast its use. Null means
    // that there is no curve or no abscissa variable to write.
    if (!courbe) return nullptr;
    WordBool avecX = WB_FALSE;
    OleCheck(courbe->Get_AvecX(&avecX));
    if (!avecX) return nullptr;
    garde = Abscisse(courbe);
    return garde.Get();
}

// Runs an equation solver on scratch arrays holding the curves' current values, then writes every
// array back, also when the solver stops with an error (the points computed are kept).
template <class F> void EquationSurCourbes(ICourbe2D* solution, ICourbe2D* derivee, int N, F resoudre) {
    Requise(solution);
    if (N <= 0) return;
    // These references hold the variables behind the plain pointers until ecrire has run for the
    // last time.
    ComPtr<ICourbe1D> gx, gdx;
    ICourbe1D* x = AbscisseEcrite(solution, gx);
    ComPtr<ICourbe1D> gy = Ordonnee(solution);
    ICourbe1D* y = gy.Get();
    ICourbe1D* dx = AbscisseEcrite(derivee, gdx);
    ComPtr<ICourbe1D> gd;
    if (derivee) gd = Ordonnee(derivee);
    ICourbe1D* d = gd.Get();
    // Starting from the current values means that places the solver does not reach before an error
    // get their old content back.
    Valeurs X = x ? Lire(x, N) : Valeurs(), Y = Lire(y, N);
    Valeurs DX = dx ? Lire(dx, N) : Valeurs(), D = d ? Lire(d, N) : Valeurs();
    auto ecrire = [&] {
        if (x) Ecrire(x, X.data(), N);
        Ecrire(y, Y.data(), N);
        if (dx) Ecrire(dx, DX.data(), N);
        if (d) Ecrire(d, D.data(), N);
    };
    try {
        // A null pointer tells the solver that an optional array is absent; the solution's
        // ordinates are the one array that is passed in every case.
        resoudre(x ? X.data() : nullptr, Y.data(), dx ? DX.data() : nullptr, d ? D.data() : nullptr);
    } catch (...) {
        // The points are written first and the error raised again after, so the caller gets both
        // the partial result and the failure.
        ecrire();
        throw;
    }
    ecrire();
}

} // namespace

HRESULT TTraitementCourbe2D::Statistique(ICourbe2D* source, ICourbe2D* destination, int32_t type,
                                         int32_t nbParBloc) noexcept {
    return SafeCall([&] {
        ComPtr<ICourbe1D> sx = Abscisse(source), sy = Ordonnee(source);
        Requise(destination);
        const int n = NbValeurs(sx.Get());
        const int B = std::max(nbParBloc, 2);
        // The last block may be incomplete: 10 values in blocks of 4 give 3 results.
        const int m = n / B + (n % B != 0 ? 1 : 0);
        const Valeurs X = Lire(sx.Get(), n), Y = Lire(sy.Get(), n);
        Valeurs SX(static_cast<size_t>(m)), SY(SX.size());
        if (n > 0) {
            // Abscissas are reduced with statistic 1 whatever the type, so that the type requested
            // concerns the ordinates alone.
            StatistiqueParBlocs(n, X.data(), SX.data(), nbParBloc, 1);
            StatistiqueParBlocs(n, Y.data(), SY.data(), nbParBloc, type);
        }
        double mini = NaNPirox;
        // Read before the destination changes, because the two curves may share this variable and
        // the minimum must be that of the source.
        OleCheck(sx->Get_DataMin(&mini));
        Dimensionner(destination, m);
        OleCheck(destination->Set_PointZeroHisto(mini));
        EcrireCourbe(destination, SX, SY, m);
    });
}

HRESULT TTraitementCourbe2D::Deriver(ICourbe2D* source, ICourbe2D* destination, int32_t lissage) noexcept {
    return SafeCall([&] {
        // Smoothing needs intermediate arrays, and a result with a single variable cannot be
        // locked twice; both cases go through scratch copies.
        if (lissage > 0 || !VariablesDistinctes(Requise(destination))) {
            Derive(Points(source), Requise(destination), lissage);
            return;
        }
        // Computed from the source's arrays straight into the result's.
        const TVue s(Requise(source), Requise(destination));
        const int n = s.n;
        {
            // The inner block releases the result's locks at its end, before the unit is set on
            // the same variable.
            TSortie dx(Abscisse(destination).Get(), n);
            // An empty curve may have null arrays, which memcpy does not accept even for a length
            // of zero.
            if (n > 0) std::memcpy(dx.Data, s.X, sizeof(double) * static_cast<size_t>(n));
            TSortie dy(Ordonnee(destination).Get(), n);
            DeriveesAuxAbscisses(n, s.X, s.Y, dy.Data, s.X, n, 3);
        }
        // UniteDerivee reads the two variables and no values, so the other fields can stay empty.
        TPoints unites;
        unites.x = s.x;
        unites.y = s.y;
        UniteDerivee(unites, destination, 1);
    });
}

HRESULT TTraitementCourbe2D::DeriverEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                                       int32_t lissage) noexcept {
    // Works on copies even without smoothing, unlike Deriver.
    return SafeCall([&] { Derive(Points(ordonnee, abscisse), Requise(destination), lissage); });
}

HRESULT TTraitementCourbe2D::DeriveeSeconde(ICourbe2D* source, ICourbe2D* destination, int32_t) noexcept {
    // The last parameter is ignored and 0 is passed, which selects the two direct derivations
    // without smoothing.
    return SafeCall([&] { DeriveSeconde(Points(source), Requise(destination), 0); });
}

HRESULT TTraitementCourbe2D::DeriverSecondeEx(ICourbe1D* ordonnee, ICourbe1D* abscisse,
                                              ICourbe2D* destination, int32_t lissage) noexcept {
    // Here lissage is passed on: 0 means no smoothing, a negative value the default setting.
    return SafeCall([&] { DeriveSeconde(Points(ordonnee, abscisse), Requise(destination), lissage); });
}

HRESULT TTraitementCourbe2D::Integrer(ICourbe2D* source, ICourbe2D* destination) noexcept {
    return SafeCall([&] { IntegreCumule(Points(source), Requise(destination)); });
}

HRESULT TTraitementCourbe2D::IntegrerEntreBornes(ICourbe2D* source, double borne1, double borne2,
                                                 double* out) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(source);
        *out = IntegraleEntreBornes(s.n, s.X.data(), s.Y.data(), borne1, borne2);
    });
}

HRESULT TTraitementCourbe2D::IntegrerEx(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                                        double borne1, double borne2, double* out) noexcept {
    return SafeCall([&] {
        *out = 0;
        const TPoints s = Points(ordonnee, abscisse);
        // A bound of 0 counts as not given, like NaN. With neither given, the running integral
        // goes to the destination and out stays 0; with one given, out receives the number and the
        // destination is not used. Bounds 0 and 2 integrate from abscissa 0 to 2.
        const bool nulle1 = std::isnan(borne1) || borne1 == 0, nulle2 = std::isnan(borne2) || borne2 == 0;
        if (nulle1 && nulle2)
            IntegreCumule(s, Requise(destination));
        else
            *out = IntegraleEntreBornes(s.n, s.X.data(), s.Y.data(), borne1, borne2);
    });
}

HRESULT TTraitementCourbe2D::ValidationDonnees(int32_t premier, int32_t dernier, ICourbe2D* courbe,
                                               double) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(courbe);
        // Indices past the curve stand for its ends, so that nothing is read outside it.
        premier = std::max(premier, 0);
        dernier = std::min(dernier, s.n - 1);
        // There is no output value: the outcome of the check reaches the caller through the
        // HRESULT.
        VerifieAbscissesCroissantes(premier, dernier, s.X.data());
    });
}

HRESULT TTraitementCourbe2D::DeriveePoint(ICourbe2D* source, int32_t, int32_t index, double* out) noexcept {
    return SafeCall([&] {
        // The whole curve is read for one point, so a loop over all indices through this method
        // costs a full copy each time.
        const TPoints s = Points(source);
        *out = DeriveeParabole(s.X.data(), s.Y.data(), s.n, false, index);
    });
}

HRESULT TTraitementCourbe2D::Tangente(ICourbe2D* source, int32_t index, double* pente,
                                      double* ordonneeOrigine, WordBool logarithmique) noexcept {
    return SafeCall([&] {
        *pente = NaNPirox;
        *ordonneeOrigine = NaNPirox;
        const TPoints s = Points(source);
        // An index outside the curve is not an error: both outputs keep the NaN set above.
        if (index < 0 || index > s.n - 1) return;
        const size_t k = static_cast<size_t>(index);
        const double p = DeriveeParabole(s.X.data(), s.Y.data(), s.n, logarithmique != 0, index);
        *pente = p;
        // Without a slope there is no line, so the intercept stays NaN too.
        if (std::isnan(p)) return;
        // The intercept makes the line pass through the point. Point (2, 5) with slope 3 gives -1.
        // On a logarithmic axis the line is in log10(x): x = 100, y = 5 and slope 1.5 give 2.
        // Abscissa 0 has no logarithm, so a horizontal line through the point is returned.
        if (!logarithmique) {
            *ordonneeOrigine = s.Y[k] - s.X[k] * p;
        } else if (s.X[k] != 0) {
            *ordonneeOrigine = s.Y[k] - std::log10(s.X[k]) * p;
        } else {
            *pente = 0;
            *ordonneeOrigine = s.Y[k];
        }
    });
}

HRESULT TTraitementCourbe2D::BCubicSpline(ICourbe2D* source, ICourbe2D* destination) noexcept {
    return SafeCall([&] { Spline(source, Requise(destination), true); });
}
HRESULT TTraitementCourbe2D::NCubicSpline(ICourbe2D* source, ICourbe2D* destination) noexcept {
    return SafeCall([&] { Spline(source, Requise(destination), false); });
}

HRESULT TTraitementCourbe2D::Lissage_BezierEx(ICourbe2D* source, ICourbe2D* destination) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(source);
        Requise(destination);
        // Each segment adds two control points and an end point to the first one: 4 points give
        // 10. The destination receives this polygon, not points calculated along the curve.
        const int m = s.n > 0 ? 3 * s.n - 2 : 0;
        Valeurs SX(static_cast<size_t>(m)), SY(SX.size());
        PolygoneBezier(s.n, s.X.data(), s.Y.data(), SX.data(), SY.data());
        ResultatCourbe(destination, SX, SY, m);
    });
}

HRESULT TTraitementCourbe2D::ValidationUniqueTrie(ICourbe2D* source, ICourbe2D* destination) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(source);
        Requise(destination);
        ResultatCourbe(destination, s.X, s.Y, s.n);
        // Sorting comes before merging, since FusionneAbscissesEgales compares neighbours alone.
        // Unsorted 2, 1, 2 would keep both points at 2.
        OleCheck(destination->Trier(WB_TRUE));
        // Trier reorders the destination's variables, so the values are read back from there
        // instead of being taken from s.
        Valeurs X = Lire(Abscisse(destination).Get(), s.n), Y = Lire(Ordonnee(destination).Get(), s.n);
        const int k = FusionneAbscissesEgales(s.n, X.data(), Y.data());
        ResultatCourbe(destination, X, Y, k);
    });
}

HRESULT TTraitementCourbe2D::Bezier(ICourbe2D* source, ICourbe2D* destination, int32_t taille) noexcept {
    return SafeCall([&] {
        // Same choice as in Deriver: a destination with one variable for both roles is filled from
        // scratch arrays.
        if (!VariablesDistinctes(Requise(destination))) {
            const TPoints s = Points(source);
            PrepareDestination(s, destination);
            CopierUniteEtNom(s.x.Get(), Abscisse(destination).Get());
            Valeurs SX(static_cast<size_t>(s.n)), SY(SX.size());
            LissageBezier(s.n, s.X.data(), s.Y.data(), s.n, SX.data(), SY.data(), taille);
            EcrireCourbe(destination, SX, SY, s.n);
            return;
        }
        // Smoothed from the source's arrays straight into the result's.
        const TVue s(Requise(source), destination);
        // Unit and name are set before TSortie locks the destination's arrays.
        CopierUniteEtNom(s.x.Get(), Abscisse(destination).Get());
        TSortie dx(Abscisse(destination).Get(), s.n), dy(Ordonnee(destination).Get(), s.n);
        LissageBezier(s.n, s.X, s.Y, s.n, dx.Data, dy.Data, taille);
    });
}

HRESULT TTraitementCourbe2D::PasseBas1(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept {
    // The 0 fills the place of the second frequency, which this filter does not use.
    return SafeCall([&] { Filtre(source, destination, TFiltre::PasseBas1, frequence, 0); });
}
HRESULT TTraitementCourbe2D::PasseBas2(ICourbe2D* source, ICourbe2D* destination, double frequence) noexcept {
    return SafeCall([&] { Filtre(source, destination, TFiltre::PasseBas2, frequence, 0); });
}
HRESULT TTraitementCourbe2D::PasseHaut1(ICourbe2D* source, ICourbe2D* destination,
                                        double frequence) noexcept {
    return SafeCall([&] { Filtre(source, destination, TFiltre::PasseHaut1, frequence, 0); });
}
HRESULT TTraitementCourbe2D::PasseBande1(ICourbe2D* source, ICourbe2D* destination, double frequenceBasse,
                                         double frequenceHaute) noexcept {
    return SafeCall(
        [&] { Filtre(source, destination, TFiltre::PasseBande, frequenceBasse, frequenceHaute); });
}

HRESULT TTraitementCourbe2D::CompressionParAngle(ICourbe2D* source, ICourbe2D* destination, int32_t,
                                                 int32_t) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(source);
        Requise(destination);
        Valeurs SX(static_cast<size_t>(s.n)), SY(SX.size());
        // Neither integer parameter has a part in this: the tolerance is derived from the
        // ordinates themselves. At most n - 1 points are kept once there are two or more.
        const int k = CompressionAngle(s.n, s.X.data(), s.Y.data(), SX.data(), SY.data());
        ResultatCourbe(destination, SX, SY, k);
    });
}

HRESULT TTraitementCourbe2D::InterpolationSegmentSouple(ICourbe2D* source, ICourbe2D* destination) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(source);
        Requise(destination);
        // One new point goes between each pair of neighbours: 5 points give 9.
        const int m = s.n > 0 ? 2 * s.n - 1 : 0;
        Valeurs SX(static_cast<size_t>(m)), SY(SX.size());
        // The ordinates come before the abscissas in the output arguments, the reverse of the
        // inputs.
        InterpolationSouple(s.n, s.X.data(), s.Y.data(), SY.data(), SX.data());
        ResultatCourbe(destination, SX, SY, m);
    });
}

HRESULT TTraitementCourbe2D::InterpolationSegment(ICourbe2D* source, ICourbe2D* destination, int32_t nbPoints,
                                                  int32_t passes) noexcept {
    // The two -1 values mean that no range was chosen, and they pass the upper-bound check of
    // Interpolation.
    return SafeCall([&] { Interpolation(source, destination, nbPoints, passes, -1, -1); });
}

HRESULT TTraitementCourbe2D::InterpolationSegmentEx(ICourbe2D* source, ICourbe2D* destination,
                                                    int32_t nbPoints, int32_t passes, int32_t premier,
                                                    int32_t dernier) noexcept {
    return SafeCall([&] { Interpolation(source, destination, nbPoints, passes, premier, dernier); });
}

HRESULT TTraitementCourbe2D::SuperLissage(ICourbe2D* source, ICourbe2D* destination,
                                          int32_t niveau) noexcept {
    return SafeCall([&] {
        // The passes run on copies: the source keeps its points.
        const TPoints s = Points(source);
        Requise(destination);
        Valeurs SX(static_cast<size_t>(s.n)), SY(SX.size());
        // niveau is the number of passes, without the limit of 11 that Interpolation applies.
        if (niveau > 0) LissagesBezierRepetes(s.n, s.X.data(), s.Y.data(), niveau, SX.data(), SY.data());
        Dimensionner(destination, s.n);
        Ecrire(Abscisse(destination).Get(), s.X.data(), s.n);
        if (niveau > 0) EcrireCourbe(destination, SX, SY, s.n);
    });
}

HRESULT TTraitementCourbe2D::ExtrairePeriode(ICourbe2D* source, ICourbe2D* destination, WordBool unePeriode,
                                             double frequence) noexcept {
    return SafeCall([&] {
        const TPoints s = Points(source);
        Requise(destination);
        // The extraction writes at most as many points as the source has, and exactly that many
        // when the frequency is NaN.
        Valeurs SX(static_cast<size_t>(s.n)), SY(SX.size());
        const int k =
            ExtrairePeriodes(s.n, s.X.data(), s.Y.data(), unePeriode != 0, frequence, SX.data(), SY.data());
        ResultatCourbe(destination, SX, SY, k);
    });
}

HRESULT TTraitementCourbe2D::EquaDiffOrdre0(int32_t selecteur, int32_t typeSecondMembre, ICourbe2D* solution,
                                            ICourbe2D* derivee, double debut, double fin, int32_t nbPoints,
                                            double k0, double k1, double amplitude, double frequence,
                                            double phase) noexcept {
    return SafeCall([&] {
        // The curves' arrays arrive as plain pointers, some of them possibly null; the remaining
        // arguments are captured from the method.
        EquationSurCourbes(solution, derivee, nbPoints, [&](double* X, double* Y, double* DX, double* D) {
            ResoudreEquaDiffOrdre0(selecteur, typeSecondMembre, debut, fin, nbPoints, k0, k1, amplitude,
                                   frequence, phase, X, Y, DX, D);
        });
    });
}

HRESULT TTraitementCourbe2D::EquaDiffOrdre1(int32_t, int32_t typeSecondMembre, ICourbe2D* solution,
                                            ICourbe2D* derivee, double debut, double fin, int32_t nbPoints,
                                            double y0, double a, double b, double amplitude, double frequence,
                                            double phase) noexcept {
    return SafeCall([&] {
        // An interval of zero length has nothing to solve: the call succeeds and leaves both
        // curves unchanged, before even checking that solution exists.
        if (debut == fin) return;
        EquationSurCourbes(solution, derivee, nbPoints, [&](double* X, double* Y, double* DX, double* D) {
            ResoudreEquaDiffOrdre1(typeSecondMembre, debut, fin, nbPoints, y0, a, b, amplitude, frequence,
                                   phase, X, Y, DX, D);
        });
    });
}

HRESULT TTraitementCourbe2D::EquaDiffOrdre2(int32_t typeEquation, int32_t typeSecondMembre,
                                            ICourbe2D* solution, ICourbe2D* derivee, double debut, double fin,
                                            int32_t nbPoints, double y0, double yp0, double seuil, double a,
                                            double b, double c, double mu, double amplitude, double frequence,
                                            double phase) noexcept {
    return SafeCall([&] {
        // As for the first order, equal ends leave the curves as they are.
        if (debut == fin) return;
        EquationSurCourbes(solution, derivee, nbPoints, [&](double* X, double* Y, double* DX, double* D) {
            ResoudreEquaDiffOrdre2(typeEquation, typeSecondMembre, debut, fin, nbPoints, y0, yp0, seuil, a, b,
                                   c, mu, amplitude, frequence, phase, X, Y, DX, D);
        });
    });
}

HRESULT TTraitementCourbe2D::CreteMaxi(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept {
    // A NaN seuil is passed through and selects the automatic threshold of DetecteCretes.
    return SafeCall([&] { Cretes(source, destination, seuil, true); });
}
HRESULT TTraitementCourbe2D::CreteMini(ICourbe2D* source, ICourbe2D* destination, double seuil) noexcept {
    return SafeCall([&] { Cretes(source, destination, seuil, false); });
}

HRESULT TTraitementCourbe2D::Seuil(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                                   double niveau, WordBool montant, WordBool descendant) noexcept {
    // The WordBool flags are compared with 0 because true may be stored as another value than 1.
    // With both flags zero no crossing is found and the destination becomes empty.
    return SafeCall(
        [&] { Seuils(ordonnee, abscisse, destination, niveau, montant != 0, descendant != 0, false); });
}
HRESULT TTraitementCourbe2D::SeuilOnlyX(ICourbe1D* ordonnee, ICourbe1D* abscisse, ICourbe2D* destination,
                                        double niveau, WordBool montant, WordBool descendant) noexcept {
    // Differs from Seuil in the last argument alone: the level is not stored, since the caller
    // already knows it.
    return SafeCall(
        [&] { Seuils(ordonnee, abscisse, destination, niveau, montant != 0, descendant != 0, true); });
}
