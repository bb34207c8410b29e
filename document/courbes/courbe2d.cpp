/*
 * Holds a plotted curve as two parallel one-dimensional variables, FX and FY, where the same index
 * in both makes one point. Methods that insert, remove, paste or clean points apply the same
 * change to both variables, because nothing else keeps the indices matched. The interface methods
 * run their bodies inside SafeCall and share the unwrapped helpers, such as TrierPoints and
 * CopierTexte. An optional surface stays as text until it is asked for. Loading cuts the bulky X
 * and Y data out of the XML before the property table reads the rest, and AfterSet comes last.
 */
#include "document/courbes/courbe2d.h"

#include "core/base/erreurs/erreurs.h"
#include "document/base/fluxxml.h"
#include "document/base/proprietes.h"
#include "document/base/routinesdocument.h"
#include "shared/capteurs.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace melvane;

namespace {
// A null out pointer simply drops the result. T is deduced from both arguments, so the value must
// have exactly the pointed type, which is why booleans pass through ToWordBool first. Moving the
// value spares a second copy of long texts.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}
} // namespace

// The real-valued selection bounds and the histogram zero start as NaN, meaning not set, since 0
// would be a valid position on the axis.
TCourbe2D::TCourbe2D(ICourbes2D* parent, IEdition* parentEdition, int32_t styleCourbe)
    : FFinSelectionReel(NaNPirox), FDebutSelectionReel(NaNPirox), FPointZeroHisto(NaNPirox), FParent(parent),
      FParentEdition(parentEdition) {
    PasserMoteurRapide();
    FX = ComPtr<TCourbe1D>(new TCourbe1D(parent, parentEdition, styleCourbe));
    FY = ComPtr<TCourbe1D>(new TCourbe1D(parent, parentEdition, styleCourbe));
    // Both variables are built with the same arguments; this flag is the only difference set
    // between them here.
    FX->SetCourbeX(true);
}

TCourbe2D::~TCourbe2D() = default;

namespace {
// Replaces a by b and c by d in one pass. Each character is tested once, so a replacement is not
// replaced again, and the length of the text does not change.
std::string Crochets(std::string t, char a, char b, char c, char d) {
    for (char& x : t) {
        if (x == a)
            x = b;
        else if (x == c)
            x = d;
    }
    return t;
}
} // namespace

// Returns null when there is neither a surface nor a saved text. The pointer is borrowed: fC3D
// keeps ownership, and SetC3DTexte drops the object.
TCourbe3D* TCourbe2D::Surface() {
    if (!fC3D && !fC3DTexte.empty()) {
        fC3D = ComPtr<TCourbe3D>(new TCourbe3D);
        fC3D->SetDataXML("C3D_Data", Crochets(fC3DTexte, '[', '<', ']', '>'));
        // From here on the object is the only source; C3DTexte no longer looks at the text once
        // fC3D is set.
        fC3DTexte.clear();
    }
    return fC3D.Get();
}

// Does not build the surface just to save it. Once it exists, the text is made from its current
// state, with the bracket exchange of Surface reversed.
std::string TCourbe2D::C3DTexte() {
    if (!fC3D) return fC3DTexte;
    return Crochets(fC3D->GetDataXML("C3D_Data"), '<', '[', '>', ']');
}

void TCourbe2D::SetC3DTexte(const std::string& texte) {
    // The built surface has to go, because Surface and C3DTexte both prefer it and would ignore
    // the new text.
    fC3D = nullptr;
    fC3DTexte = texte;
}

HRESULT TCourbe2D::CreationCourbe3D(int32_t n, int32_t m) noexcept {
    return SafeCall([&] {
        // Surface is tried first so that a grid still waiting as text is read, and its values kept
        // by the resize, rather than replaced by an empty one. After this line fC3D is set in
        // either case.
        if (!Surface()) fC3D = ComPtr<TCourbe3D>(new TCourbe3D);
        fC3D->Redimensionne(n, m);
    });
}

HRESULT TCourbe2D::Get_C3D(ICourbe3D** out) noexcept {
    // Cleared outside SafeCall, so a failure while the surface is being read from its text leaves
    // null in the caller's pointer and not an old value.
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe3D>(Surface())); });
}

// The manager reference goes too: a curve that kept it would hold its manager alive for ever.
void TCourbe2D::DoCleanBeforeDestroy() {
    // AvertirValeurs, SetAvecX and PlageCapteur test this reference, so from this point they work
    // without the manager while the two variables are being cleaned.
    FParentEdition = nullptr;
    OleCheck(FY->CleanBeforeDestroy());
    OleCheck(FX->CleanBeforeDestroy());
    FParent = nullptr;
}

void TCourbe2D::AvertirValeurs() {
    // A curve without a manager is valid and changes silently. Otherwise one notification goes out
    // per variable, under that variable's own identifier.
    if (!FParentEdition) return;
    OleCheck(FParentEdition->Avertir(0, 0, FX->GetIDFText(), 4));
    OleCheck(FParentEdition->Avertir(0, 0, FY->GetIDFText(), 4));
}

// Notifies even when the value is unchanged, and with the null GUID instead of an identifier of
// the curve. The XML property table also sets the flag through here, so loading notifies too if a
// manager is present.
void TCourbe2D::SetAvecX(bool v) {
    FAvecX = v;
    if (FParentEdition) OleCheck(FParentEdition->Avertir(0, 0, GUIDToString(GUID_NULL), 1));
}

// Works directly on the value arrays and does not call AvertirValeurs; a caller that wants the
// notification sends it afterwards, as Set_Point does. The order of points with equal keys is not
// preserved, since std::sort is not stable.
void TCourbe2D::TrierPoints(bool croissant, bool surAbscisse) {
    // Sorting by abscissa covers complete points only: with 5 abscissas and 3 ordinates the first
    // 3 pairs are sorted and the last 2 abscissas stay where they are.
    const int32_t n = surAbscisse ? NbPoints() : FY->NbData();
    if (n < 2) return;
    double* cles = surAbscisse ? FX->Valeurs() : FY->Valeurs();
    double* compagnons = surAbscisse ? FY->Valeurs() : nullptr;
    // Keys already strictly in order (none NaN): that order is the only sorted one.
    int32_t k = 1;
    // Equal neighbours stop the walk as well: ascending keys 1, 2, 3 reach k = 3 and return, while
    // 1, 2, 2 stop at k = 2 and go through the sort.
    while (k < n && (croissant ? cles[k - 1] < cles[k] : cles[k] < cles[k - 1]))
        ++k;
    if (k == n) return;
    // NaN apart first (last when ascending, first when descending), then an iterative sort of the
    // numbers: no recursion depth grows with the number of equal keys.
    struct Paire {
        double cle, compagnon;
    };
    // Key and companion travel as one element, so an ordinate cannot be separated from its
    // abscissa. When only the ordinates are sorted the companion is a dummy 0 that is not written
    // back.
    safearray_detail::TTampon<Paire> tampon(static_cast<size_t>(n));
    Paire* debut = tampon.Data();
    Paire* fin = debut + n;
    for (int32_t i = 0; i < n; ++i) debut[i] = {cles[i], compagnons ? compagnons[i] : 0.0};
    // NaN must stay out of std::sort: it compares false with everything, which breaks the ordering
    // the algorithm requires and makes its behaviour undefined. Keys 3, NaN, 1 become 1, 3, NaN
    // ascending and NaN, 3, 1 descending.
    auto estNombre = [](const Paire& a) { return !std::isnan(a.cle); };
    if (croissant) {
        Paire* m = std::partition(debut, fin, estNombre);
        std::sort(debut, m, [](const Paire& a, const Paire& b) { return a.cle < b.cle; });
    } else {
        Paire* m = std::partition(debut, fin, [&](const Paire& a) { return !estNombre(a); });
        std::sort(m, fin, [](const Paire& a, const Paire& b) { return b.cle < a.cle; });
    }
    for (int32_t i = 0; i < n; ++i) {
        cles[i] = debut[i].cle;
        if (compagnons) compagnons[i] = debut[i].compagnon;
    }
}

// Each variable is copied as one column, turned into one tab-separated row, and the two rows are
// then transposed so that each point becomes a line holding X and Y. Coller performs the reverse.
std::string TCourbe2D::CopierTexte(int32_t debut, int32_t fin) const {
    auto ligne = [](std::string t) {
        // The final line end is removed first, otherwise it would become a trailing tab and add an
        // empty cell. A column of 1 and 2, each followed by a line end, gives 1, tab, 2.
        if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
        return RemplaceTout(std::move(t), "\r\n", "\t");
    };
    std::vector<std::string> lignes;
    lignes.push_back(ligne(FX->CopierTexte(debut, fin, false)));
    lignes.push_back(ligne(FY->CopierTexte(debut, fin, false)));
    // Both ends are inclusive and a negative start counts as 0, so a range from -3 to -1 is empty
    // and gives an empty text.
    if (fin < std::max(debut, 0)) return {};
    return TransposerTableau(lignes);
}

// The same range leaves both variables, so the points that follow keep their pairs.
void TCourbe2D::SupprimerPointsCourbe(int32_t index, int32_t nombre) {
    FX->Supprimer(index, nombre);
    FY->Supprimer(index, nombre);
}

// Copies the scale limits of the sensor named by idf to the given variable. The sensor stays null
// when there is no manager, no sensor list or no match, and the three cases are then treated
// alike.
void TCourbe2D::PlageCapteur(const std::string& idf, TCourbe1D& variable) {
    ComPtr<ICapteur> capteur;
    if (FParentEdition) {
        ComPtr<ICapteurs> capteurs;
        OleCheck(FParentEdition->Capteurs(capteurs.Put()));
        if (capteurs) OleCheck(capteurs->RetrouveCapteurEx(TFctGuid::StringToGuidSecurise(idf), capteur.Put()));
    }
    if (capteur) {
        double mini = 0, maxi = 0;
        OleCheck(capteur->Get_EchelleMin(&mini));
        OleCheck(capteur->Get_EchelleMax(&maxi));
        variable.SetMinPlageCapteur(mini);
        variable.SetMaxPlageCapteur(maxi);
    } else if (!FAcquise) {
        // Without a sensor the limits are reset to NaN, except on an acquired curve, which keeps
        // the limits it already had.
        variable.SetMinPlageCapteur(NaNPirox);
        variable.SetMaxPlageCapteur(NaNPirox);
    }
}

HRESULT TCourbe2D::Get_X(ICourbe1D** out) noexcept {
    // Hands out the curve's own variable and not a copy, so changes made through it alter this
    // curve. Get_Y does the same.
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe1D>(FX.Get())); });
}
HRESULT TCourbe2D::Get_Y(ICourbe1D** out) noexcept {
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe1D>(FY.Get())); });
}
// Counts complete points, that is the shorter of the two variables.
HRESULT TCourbe2D::NbData(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, NbPoints()); });
}
HRESULT TCourbe2D::Get_TypeAbsisseCalcul(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FTypeAbsisseCalcul); });
}
HRESULT TCourbe2D::Set_TypeAbsisseCalcul(int32_t v) noexcept {
    return SafeCall([&] { FTypeAbsisseCalcul = v; });
}
HRESULT TCourbe2D::Copier(int32_t debut, int32_t fin, std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, CopierTexte(debut, fin)); });
}
// A text of fewer than two columns is refused before anything changes (with the list-index error the
// paste of a second column would have met).
HRESULT TCourbe2D::Coller(int32_t debut, int32_t fin, const std::string& texte, WordBool remplir) noexcept {
    return SafeCall([&] {
        // The transposition turns lines of points into one line per column: the first goes to X,
        // the second to Y, and further columns are ignored.
        std::vector<std::string> colonnes = DecoupeLignes(TransposerTableau(texte));
        if (colonnes.size() < 2) throw std::out_of_range("Index de liste hors limites (1)");
        FX->CollerTexte(debut, fin, colonnes[0], remplir != 0);
        FY->CollerTexte(debut, fin, colonnes[1], remplir != 0);
    });
}
HRESULT TCourbe2D::Couper(int32_t debut, int32_t fin, std::string* out) noexcept {
    return SafeCall([&] {
        // The text has to be taken before the points are removed. The removal takes place even
        // when out is null.
        std::string t = CopierTexte(debut, fin);
        const int32_t d = std::max(debut, 0);
        // The end is inclusive, hence the + 1: debut = -2 and fin = 4 give d = 0 and remove 5
        // points. An end before the start removes nothing.
        if (fin >= d) SupprimerPointsCourbe(d, fin - d + 1);
        Sortie(out, std::move(t));
    });
}
HRESULT TCourbe2D::InsererPoints(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] {
        FX->Inserer(index, nombre);
        FY->Inserer(index, nombre);
    });
}
HRESULT TCourbe2D::SupprimerPoints(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { SupprimerPointsCourbe(index, nombre); });
}
// Keeps only the points whose two coordinates are finite, so infinities go as well as NaN. With X
// = 1, NaN, 3 and Y = 4, 5, 6 the result is X = 1, 3 and Y = 4, 6.
HRESULT TCourbe2D::SupprimerPointsNan() noexcept {
    return SafeCall([&] {
        const int32_t n = std::min(FX->DernierNonNan() + 1, FY->DernierNonNan() + 1);
        double* x = FX->Valeurs();
        double* y = FY->Valeurs();
        // k is the next place to write and never passes i, so compacting in place does not
        // overwrite a point still to be read.
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (std::isfinite(x[i]) && std::isfinite(y[i])) {
                x[k] = x[i];
                y[k] = y[i];
                ++k;
            }
        }
        // Both variables get the same length, even if they differed before. This comes after the
        // loop has finished with the raw pointers.
        FX->SetNbData(k);
        FY->SetNbData(k);
    });
}
HRESULT TCourbe2D::Get_MasquerX(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FMasquerX)); });
}
HRESULT TCourbe2D::Set_MasquerX(WordBool v) noexcept {
    return SafeCall([&] { FMasquerX = v != 0; });
}
HRESULT TCourbe2D::Get_DebutSelection(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FDebutSelection); });
}
// Stored as given, with no check against the number of points or against the other bound.
HRESULT TCourbe2D::Set_DebutSelection(int32_t v) noexcept {
    return SafeCall([&] { FDebutSelection = v; });
}
HRESULT TCourbe2D::Get_FinSelection(int32_t* out) noexcept {
    return SafeCall([&] { Sortie(out, FFinSelection); });
}
HRESULT TCourbe2D::Set_FinSelection(int32_t v) noexcept {
    return SafeCall([&] { FFinSelection = v; });
}
HRESULT TCourbe2D::Effacer(int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] {
        FX->EffacerPoints(index, nombre);
        FY->EffacerPoints(index, nombre);
    });
}
HRESULT TCourbe2D::Get_IDFCapteur(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FIDFCapteur); });
}
// The identifier is stored before the sensor is looked up, so it stays even if the lookup fails.
// Whether missing limits are cleared depends on FAcquise at the time of the call, so set that flag
// first.
HRESULT TCourbe2D::Set_IDFCapteur(const std::string& idf) noexcept {
    return SafeCall([&] {
        FIDFCapteur = idf;
        PlageCapteur(idf, *FY);
    });
}
HRESULT TCourbe2D::Get_IDFCapteurX(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FIDFCapteurX); });
}
HRESULT TCourbe2D::Set_IDFCapteurX(const std::string& idf) noexcept {
    return SafeCall([&] {
        FIDFCapteurX = idf;
        PlageCapteur(idf, *FX);
    });
}
// Interpolates linearly inside the first segment, in index order, whose abscissas enclose x; the
// points need not be sorted. With (0, 10) and (4, 30), x = 1 gives 10 + 20 * 1 / 4 = 15. If no
// segment encloses x, or there are fewer than two points, the result is NaN.
HRESULT TCourbe2D::ValeurYPourX(double x, double* out) noexcept {
    return SafeCall([&] {
        double r = NaNPirox;
        const int32_t n = NbPoints();
        const double* X = FX->Valeurs();
        const double* Y = FY->Valeurs();
        for (int32_t a = 1; a < n; ++a) {
            const double x0 = X[a - 1], x1 = X[a], y0 = Y[a - 1], y1 = Y[a];
            // A point with a non-finite coordinate breaks the line: both segments that touch it
            // are skipped, and no value is bridged across the gap.
            if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) continue;
            if (std::min(x0, x1) <= x && x <= std::max(x0, x1)) {
                // Testing the ends first returns their exact ordinates and keeps a vertical
                // segment out of the division: when x0 equals x1, x equals x1 as well and y1 is
                // taken.
                if (x == x1)
                    r = y1;
                else if (x == x0)
                    r = y0;
                else
                    r = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
                break;
            }
        }
        Sortie(out, r);
    });
}
HRESULT TCourbe2D::Trier(WordBool croissant) noexcept {
    return SafeCall([&] { TrierPoints(croissant != 0, true); });
}
HRESULT TCourbe2D::TrierEx(WordBool croissant) noexcept {
    // Only the ordinates move; the abscissas stay in place, so the points are paired differently
    // afterwards.
    return SafeCall([&] { TrierPoints(croissant != 0, false); });
}
HRESULT TCourbe2D::Set_Point(double x, double y, int32_t index, WordBool trier) noexcept {
    return SafeCall([&] {
        // The variables are muted while the point is half written; AvertirValeurs then reports
        // both once the pair, and the sort if requested, is complete.
        FX->SetActiveMessage(false);
        FY->SetActiveMessage(false);
        try {
            FX->SetValeur(x, index);
            FY->SetValeur(y, index);
        } catch (...) {
            // The messages must come back on before the error goes on to SafeCall, or both
            // variables would stay muted after a failed call.
            FX->SetActiveMessage(true);
            FY->SetActiveMessage(true);
            throw;
        }
        FX->SetActiveMessage(true);
        FY->SetActiveMessage(true);
        // After the sort the new point may sit at another position than index.
        if (trier) TrierPoints(true, true);
        AvertirValeurs();
    });
}
HRESULT TCourbe2D::Get_PointZeroHisto(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FPointZeroHisto); });
}
HRESULT TCourbe2D::Set_PointZeroHisto(double v) noexcept {
    return SafeCall([&] { FPointZeroHisto = v; });
}
HRESULT TCourbe2D::Get_ClassDeCourbe(TGUID* out) noexcept {
    return SafeCall([&] { Sortie(out, FClassDeCourbe); });
}
HRESULT TCourbe2D::Set_ClassDeCourbe(TGUID v) noexcept {
    return SafeCall([&] { FClassDeCourbe = v; });
}
// Finds the first pair of neighbours that encloses x, and mode selects the index returned: 0 the
// left one, 1 the right one, 2 the nearer with a tie going left, other values -1. With abscissas
// 0, 10, 20 and x = 14 these are 1, 2 and 1.
HRESULT TCourbe2D::IndexPourX(double x, int32_t mode, int32_t* out) noexcept {
    return SafeCall([&] {
        int32_t r = -1;
        const int32_t n = NbPoints();
        const double* X = FX->Valeurs();
        for (int32_t a = 1; a < n; ++a) {
            const double x0 = X[a - 1], x1 = X[a];
            if (std::isfinite(x0) && std::isfinite(x1) && std::min(x0, x1) <= x && x <= std::max(x0, x1)) {
                switch (mode) {
                case 0: r = a - 1; break;
                case 1: r = a; break;
                case 2: r = (std::fabs(x1 - x) < std::fabs(x - x0)) ? a : a - 1; break;
                default: r = -1; break;
                }
                break;
            }
            // Reached on the last pair when nothing enclosed x. The result is n when the last
            // abscissa is below x or is NaN, hence the negated test; otherwise it stays -1. With
            // 0, 10, 20, x = 25 gives 3 and x = -5 gives -1.
            if (a == n - 1 && !(x1 >= x)) r = n;
        }
        Sortie(out, r);
    });
}
HRESULT TCourbe2D::Get_Acquise(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FAcquise)); });
}
HRESULT TCourbe2D::Set_Acquise(WordBool v) noexcept {
    // Affects later sensor lookups only; the limits already held by the variables are not
    // recomputed.
    return SafeCall([&] { FAcquise = v != 0; });
}
HRESULT TCourbe2D::Set_FinSelectionReel(double v) noexcept {
    return SafeCall([&] { FFinSelectionReel = v; });
}
HRESULT TCourbe2D::Set_DebutSelectionReel(double v) noexcept {
    return SafeCall([&] { FDebutSelectionReel = v; });
}
HRESULT TCourbe2D::Get_FinSelectionReel(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FFinSelectionReel); });
}
HRESULT TCourbe2D::Get_DebutSelectionReel(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FDebutSelectionReel); });
}
HRESULT TCourbe2D::Set_EquationY(const std::string& v) noexcept {
    return SafeCall([&] { FEquationY = v; });
}
HRESULT TCourbe2D::Get_EquationY(std::string* out) noexcept {
    return SafeCall([&] { Sortie(out, FEquationY); });
}
HRESULT TCourbe2D::Set_AvecX(WordBool v) noexcept {
    // Goes through SetAvecX, so unlike the plain setters around it this one notifies the manager.
    return SafeCall([&] { SetAvecX(v != 0); });
}
HRESULT TCourbe2D::Get_AvecX(WordBool* out) noexcept {
    return SafeCall([&] { Sortie(out, ToWordBool(FAvecX)); });
}
HRESULT TCourbe2D::Get_Modelisation_ErreurX(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FModelisation_ErreurX); });
}
HRESULT TCourbe2D::Set_Modelisation_ErreurX(double v) noexcept {
    return SafeCall([&] { FModelisation_ErreurX = v; });
}
HRESULT TCourbe2D::Get_Modelisation_ErreurY(double* out) noexcept {
    return SafeCall([&] { Sortie(out, FModelisation_ErreurY); });
}
HRESULT TCourbe2D::Set_Modelisation_ErreurY(double v) noexcept {
    return SafeCall([&] { FModelisation_ErreurY = v; });
}

// ---- XML

const TClasseInfo& TCourbe2D::StaticClassInfo() {
    using P = TPropDoc<TCourbe2D>;
    using C = TCourbe2D;
    // Built once, on the first call. The strings are the saved property names, so renaming one
    // separates existing documents from their field. Sensor identifiers are written straight to
    // their fields, without the lookup done by Set_IDFCapteur. The selection, the acquired flag
    // and the modelling errors have no entry and are not saved through this table.
    static const TClasseInfo info(
        "TCourbe2D", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte("IDFText", [](C& c) { return c.GetIDFText(); }, [](C& c, const std::string& s) { c.SetIDFText(s); }),
            P::Texte("C3D_Text", [](C& c) { return c.C3DTexte(); }, [](C& c, const std::string& s) { c.SetC3DTexte(s); }),
            P::Entier("TypeAbsisseCalcul", [](C& c) { return int64_t{c.FTypeAbsisseCalcul}; },
                      [](C& c, int64_t v) { c.FTypeAbsisseCalcul = static_cast<int32_t>(v); }),
            P::Texte("DataX", [](C& c) { return c.FX->GetDataXML("DonneesX"); },
                     [](C& c, const std::string& s) { c.FX->SetDataXML("DonneesX", s); }, true),
            P::Texte("DataY", [](C& c) { return c.FY->GetDataXML("DonneesY"); },
                     [](C& c, const std::string& s) { c.FY->SetDataXML("DonneesY", s); }, true),
            P::Booleen("MasquerX", [](C& c) { return c.FMasquerX; }, [](C& c, bool b) { c.FMasquerX = b; }),
            P::Texte("IDFCapteur", [](C& c) { return c.FIDFCapteur; }, [](C& c, const std::string& s) { c.FIDFCapteur = s; }),
            P::Texte("IDFCapteurX", [](C& c) { return c.FIDFCapteurX; },
                     [](C& c, const std::string& s) { c.FIDFCapteurX = s; }),
            P::Reel("PointZeroHisto", [](C& c) { return c.FPointZeroHisto; }, [](C& c, double v) { c.FPointZeroHisto = v; }),
            P::Texte("ClassDeCourbeText", [](C& c) { return GUIDToString(c.FClassDeCourbe); },
                     [](C& c, const std::string& s) { c.FClassDeCourbe = TFctGuid::StringToGuidSecurise(s); }),
            P::Booleen("AvecX", [](C& c) { return c.FAvecX; }, [](C& c, bool b) { c.SetAvecX(b); }),
            P::Texte("EquationY_Text", [](C& c) { return c.FEquationY; }, [](C& c, const std::string& s) { c.FEquationY = s; }),
        });
    // A static initialiser, so the two registrations run once with the table. They give the large
    // data properties a writer that appends straight to the output string.
    static const bool flux =
        EnregistreFlux<C>(info, "DataX", [](C& c, std::string& s) { AjouteDataXML(*c.FX.Get(), "DonneesX", s); }) &&
        EnregistreFlux<C>(info, "DataY", [](C& c, std::string& s) { AjouteDataXML(*c.FY.Get(), "DonneesY", s); });
    (void)flux;
    return info;
}


void TCourbe2D::SetDataXML(const std::string& tag, std::string_view texte) {
    // The space after the tag prevents a match on a longer tag that begins with the same letters.
    const size_t d = texte.find("<" + tag + " ");
    const std::string fermante = "</" + tag + ">";
    const size_t f = texte.find(fermante, d == std::string_view::npos ? 0 : d);
    // Without a complete element the curve is left exactly as it was.
    if (d == std::string_view::npos || f == std::string_view::npos) return;
    // element, x and y are views into the caller's text, so the large data blocks are not copied
    // here.
    const std::string_view element = texte.substr(d, f + fermante.size() - d);
    // Inner texts of DATAX and DATAY, and the element without them.
    std::string_view x, y;
    std::string reste;
    size_t pos = 0;
    // Finds one block, returns its inner text as a view and its outer bounds, tags included. When
    // a tag is missing or the closing one comes first, it returns false and leaves the outputs
    // untouched.
    auto coupe = [&](const char* ouvrante, const char* fermante2, std::string_view& interieur, size_t& debut,
                     size_t& fin) {
        const size_t a = element.find(ouvrante);
        const size_t b = element.find(fermante2);
        if (a == std::string_view::npos || b == std::string_view::npos || b < a) return false;
        interieur = element.substr(a + std::strlen(ouvrante), b - a - std::strlen(ouvrante));
        debut = a;
        fin = b + std::strlen(fermante2);
        return true;
    };
    size_t ax = 0, bx = 0, ay = 0, by = 0;
    const bool avecX = coupe("<DATAX>", "</DATAX>", x, ax, bx);
    const bool avecY = coupe("<DATAY>", "</DATAY>", y, ay, by);
    struct Plage {
        size_t a, b;
    };
    std::vector<Plage> plages;
    if (avecX) plages.push_back({ax, bx});
    if (avecY) plages.push_back({ay, by});
    // The blocks may come in either order, while the copy below moves forward only. Bounds 10 to
    // 30 and 30 to 50 in an element of 60 characters leave 0 to 10 and 50 to 60.
    std::sort(plages.begin(), plages.end(), [](const Plage& p, const Plage& q) { return p.a < q.a; });
    for (const auto& p : plages) {
        if (p.a < pos) continue; // overlapping parts: the first one stands
        reste.append(element.substr(pos, p.a - pos));
        pos = p.b;
    }
    reste.append(element.substr(pos));
    // The small properties are read first, then the data of each variable, and AfterSet runs once
    // the curve is complete. A block that was not found is still passed on, as an empty view.
    LoadFromXML(tag, reste);
    FX->SetDataXML("DonneesX", x);
    FY->SetDataXML("DonneesY", y);
    AfterSet();
}
