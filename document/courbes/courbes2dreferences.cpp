// Operations of the curve manager on variables named by reference lines, and detached curves.
#include "core/base/courbes/courbe2ddepuisvariables.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "document/base/routinesdocument.h"
#include "document/courbes/courbes2d.h"
#include "document/gestionnaires.h"
#include "shared/affichages.h"
#include "shared/traitement.h"
#include "shared/traitementcourbes.h"

#include <cmath>

using namespace melvane;

namespace {
// Takes the value by copy so it can be moved out; a caller that passes null simply does not get
// the result.
template <class T> void Sortie(T* out, T v) {
    if (out) *out = std::move(v);
}

// The getter's failure is raised by OleCheck, so callers test only for an empty pointer, never a
// status.
ComPtr<ICourbe1D> Variable(ICourbe2D& c, bool abscisse) {
    ComPtr<ICourbe1D> v;
    OleCheck(abscisse ? c.Get_X(v.Put()) : c.Get_Y(v.Put()));
    return v;
}

// Each referenced variable in list order.
template <class F> void PourChaqueVariable(const TCourbes2D& courbes, const std::string& liste, F f) {
    // Lines that address nothing are skipped without an error, and a variable listed twice is
    // handled twice. The ComPtr keeps the variable alive while f runs. When f raises, the walk
    // stops there and the variables before it keep their change.
    for (const std::string& ligne : DecoupeLignes(liste))
        if (ComPtr<ICourbe1D> v = courbes.VariableReference(ligne)) f(*v);
}
} // namespace

// A reference line is one letter followed by the curve's identifier as text: X takes the curve's
// abscissa, Y its ordinate. The emptiness test comes first because both ligne[0] and substr(1)
// depend on it.
ComPtr<ICourbe1D> TCourbes2D::VariableReference(const std::string& ligne) const {
    if (ligne.empty() || (ligne[0] != 'X' && ligne[0] != 'Y')) return {};
    const TGUID g = TFctGuid::StringToGuidSecurise(std::string_view(ligne).substr(1));
    if (g.IsNull()) return {};
    // The two calls are chained without testing the index: an identifier that no curve holds must
    // come out of Element as null.
    TCourbe2D* c = Element(IndexIDFElement(g));
    if (!c) return {};
    return Variable(*c, ligne[0] == 'X');
}

// The new curve gets the manager and the root as parents but is not added to the list here; the
// caller holds it. A missing variable gives an empty result, not an error.
ComPtr<ICourbe2D> TCourbes2D::CourbeDetachee(ICourbe2D& cy, ICourbe2D& cx, ICourbe1D* a, ICourbe1D* b) {
    if (!a || !b) return {};
    ComPtr<ICourbe2D> nouvelle(new TCourbe2D(this, FParent, 0));
    RemplitCourbe2DDepuisVariables(*nouvelle, cy, cx, *a, *b);
    // Only after the filling do abscissa and ordinate sit side by side, so incomplete points can
    // be removed as pairs.
    OleCheck(nouvelle->SupprimerPointsNan());
    return nouvelle;
}

// With both flags false this is the Y of the first curve against the X of the second; with both
// true, the X of the first against the Y of the second. xDepuisY is negated because Variable
// expects "take the abscissa". The same identifier may be given twice.
ComPtr<ICourbe2D> TCourbes2D::CourbeXY(const std::string& idfY, const std::string& idfX, bool yDepuisX, bool xDepuisY) {
    const TGUID g1 = StringToGuidStrict(idfY), g2 = StringToGuidStrict(idfX);
    TCourbe2D* c1 = Element(IndexIDFElement(g1));
    TCourbe2D* c2 = Element(IndexIDFElement(g2));
    if (!c1 || !c2) return {};
    ComPtr<ICourbe1D> ordonnee = Variable(*c1, yDepuisX), abscisse = Variable(*c2, !xDepuisY);
    return CourbeDetachee(*c1, *c2, abscisse.Get(), ordonnee.Get());
}

// Each variable becomes one row of cells, then the table is transposed so that variables end up as
// columns. Values 1, 2 and 3, 4 give the rows "1 TAB 2" and "3 TAB 4", hence the lines "1 TAB 3"
// and "2 TAB 4".
HRESULT TCourbes2D::CopierCourbes(const std::string& liste, int32_t debut, int32_t fin, WordBool nanVide,
                                  std::string* out) noexcept {
    return SafeCall([&] {
        std::vector<std::string> travail;
        PourChaqueVariable(*this, liste, [&](ICourbe1D& v) {
            std::string t;
            OleCheck(v.Copier(debut, fin, nanVide, &t));
            // The final CR LF goes first, otherwise it would become a trailing TAB and add an
            // empty cell to the row.
            if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
            // One line of cells: each CR LF becomes a TAB, in place.
            size_t e = 0;
            // The write position e never passes the read position p, so nothing unread is
            // overwritten: the four characters 1 CR LF 2 shrink to 1 TAB 2. A lone CR or LF is
            // kept as it is.
            for (size_t p = 0; p < t.size(); ++p) {
                if (t[p] == '\r' && p + 1 < t.size() && t[p + 1] == '\n') {
                    t[e++] = '\t';
                    ++p;
                } else {
                    t[e++] = t[p];
                }
            }
            t.resize(e);
            travail.push_back(std::move(t));
        });
        Sortie(out, travail.empty() ? std::string() : TransposerTableau(travail));
    });
}

// The list goes in and out: its empty lines, and those added to reach the number of targets, are
// replaced by references to new curves. Lines beyond that number come back unchanged.
HRESULT TCourbes2D::CollerCourbes(std::string* liste, int32_t debut, int32_t fin, const std::string& texte,
                                  int32_t nbCible, WordBool remplir) noexcept {
    return SafeCall([&] {
        if (texte.empty() || !liste) return;
        // Once transposed, each line holds the values meant for one variable, so k counts the
        // columns of the pasted text.
        const std::vector<std::string> travail = DecoupeLignes(TransposerTableau(texte));
        const int64_t k = static_cast<int64_t>(travail.size());
        if (k == 0) return;
        const int64_t n = NbValeursACopier(k, nbCible);
        std::vector<std::string> lignes = DecoupeLignes(*liste);
        if (static_cast<int64_t>(lignes.size()) < n) lignes.resize(static_cast<size_t>(n));
        // The list comes back even when a paste fails part way: the curves made stay referenced.
        auto rend = [&] {
            std::string r;
            for (const auto& l : lignes) r += l + "\r\n";
            *liste = std::move(r);
        };
        try {
            int64_t c = 0;
            for (int64_t j = 0; j < n; ++j) {
                std::string& ligne = lignes[static_cast<size_t>(j)];
                if (ligne.empty()) {
                    // The base name with the first number no curve has taken: columns read each other.
                    const std::string base = i18n::_("Var");
                    // When Var1 and Var2 are taken, the new curve is Var3. The search starts again
                    // for each empty line, so it relies on the curve just created being found by
                    // the manager.
                    int numero = 1;
                    while (RechercherCourbeIndex(base + std::to_string(numero), false) >= 0)
                        ++numero;
                    ComPtr<TCourbe2D> nouvelle =
                        CreerCourbe2DEx(base + std::to_string(numero), "X", "", "", 0, false, false);
                    // Written before the paste, so that a failure in Coller still returns the
                    // reference through rend.
                    ligne = "Y" + nouvelle->GetIDFText();
                }
                // A line that resolves to nothing uses up no column: for the targets A, unknown, B
                // and two columns, A gets the first and B the second.
                if (ComPtr<ICourbe1D> v = VariableReference(ligne)) {
                    OleCheck(v->Coller(debut, fin, travail[static_cast<size_t>(c)], remplir));
                    ++c;
                }
                // Starts again at the first column once all are used: two columns over four valid
                // targets go 0, 1, 0, 1.
                c %= k;
            }
        } catch (...) {
            rend();
            throw;
        }
        rend();
    });
}

// The text is taken before the points disappear, and handed out only when both steps succeeded.
// fin is included, hence the + 1: from 3 to 5 removes three points.
HRESULT TCourbes2D::CouperCourbes(const std::string& liste, int32_t debut, int32_t fin, std::string* out) noexcept {
    return SafeCall([&] {
        std::string t;
        OleCheck(CopierCourbes(liste, debut, fin, WB_FALSE, &t));
        OleCheck(SupprimerPointsCourbes(liste, debut, fin - debut + 1));
        Sortie(out, std::move(t));
    });
}

HRESULT TCourbes2D::InsererPointsCourbes(const std::string& liste, int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { PourChaqueVariable(*this, liste, [&](ICourbe1D& v) { OleCheck(v.InsererPoints(index, nombre)); }); });
}
HRESULT TCourbes2D::SupprimerPointsCourbes(const std::string& liste, int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { PourChaqueVariable(*this, liste, [&](ICourbe1D& v) { OleCheck(v.SupprimerPoints(index, nombre)); }); });
}
HRESULT TCourbes2D::EffacerCourbes(const std::string& liste, int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] { PourChaqueVariable(*this, liste, [&](ICourbe1D& v) { OleCheck(v.Effacer(index, nombre)); }); });
}

// The result is a detached copy, not the curve the manager holds. An unknown identifier leaves out
// null without raising.
HRESULT TCourbes2D::RechercherCourbeParIDFText(const std::string& idf, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        TCourbe2D* c = Element(IndexIDFElement(StringToGuidStrict(idf)));
        if (!c) return;
        // The two temporary ComPtr live until the end of the whole expression, which keeps the raw
        // pointers valid during the call.
        ComOut(out, CourbeDetachee(*c, *c, Variable(*c, true).Get(), Variable(*c, false).Get()));
    });
}

HRESULT TCourbes2D::RechercherCourbeParIDFXY(const std::string& idfY, const std::string& idfX, WordBool yDepuisX,
                                             WordBool xDepuisY, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, CourbeXY(idfY, idfX, yDepuisX != 0, xDepuisY != 0)); });
}

// A missing affichage raises, whereas identifiers that match no curve only leave out null.
HRESULT TCourbes2D::RechercherCourbeAffichage(IAffichage* affichage, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        if (!affichage) LeveErreurType<EDonneesInexistantes>();
        TGUID courbe{}, abscisse{};
        WordBool estX = WB_FALSE, estY = WB_FALSE;
        OleCheck(affichage->Get_IDFCourbe2D(&courbe));
        OleCheck(affichage->Get_IDFAbscisee(&abscisse));
        OleCheck(affichage->Get_IDFCourbe2D_IsX(&estX));
        OleCheck(affichage->Get_IDFAbscisee_IsY(&estY));
        // estX makes the ordinate come from an X variable and estY makes the abscissa come from a
        // Y variable, in the argument order of CourbeXY.
        ComOut(out, CourbeXY(GUIDToString(courbe), GUIDToString(abscisse), estX != 0, estY != 0));
    });
}

HRESULT TCourbes2D::RechercherCourbeParIDFXYEx(const std::string& idfY, const std::string& idfX, WordBool yDepuisX,
                                               WordBool xDepuisY, WordBool trier, ICourbe2D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] {
        ComPtr<ICourbe2D> r = CourbeXY(idfY, idfX, yDepuisX != 0, xDepuisY != 0);
        // Without a curve there is nothing to sort, so an absent service is not reported in that
        // case.
        if (r && trier) {
            // The cast holds because TEdition::Init stores the pointer obtained for
            // IID_ITraitement. It is borrowed: no reference is added here.
            auto* t = static_cast<ITraitement*>(TraitementGlobal());
            if (!t) LeveErreurNiveau1(i18n::_("Le service de traitement des courbes est absent"));
            ComPtr<ITraitementCourbe2D> traitement;
            OleCheck(t->CoTraitementCourbe2D(traitement.Put()));
            // Sorted in place: the service reads the points before it writes them back.
            try {
                OleCheck(traitement->ValidationUniqueTrie(r.Get(), r.Get()));
            } catch (...) {
                // The caller will never receive this curve, so it is told to let go of its links
                // before its last reference is dropped.
                r->CleanBeforeDestroy();
                throw;
            }
        }
        ComOut(out, r);
    });
}

HRESULT TCourbes2D::NouvelleCourbe3D(ICourbe3D** out) noexcept {
    if (out) *out = nullptr;
    return SafeCall([&] { ComOut(out, ComPtr<ICourbe3D>(new TCourbe3D)); });
}
