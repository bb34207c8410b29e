/*
 * Keeps the ordered list of curve columns shown by a spreadsheet and lends out their values as raw
 * arrays. A column is a text entry, one axis letter followed by a curve identifier; an empty entry
 * is a blank column. Four vectors run in parallel by column index: entries, parsed identifiers,
 * and the X and Y array slots. Changes to the list must leave them aligned. Curves are looked up
 * by identifier at each use, so a deleted one stops resolving. Values are read between OuvreData,
 * which locks the arrays, and FermeData, which unlocks them.
 */
#include "app/processing/managertableur.h"

#include "app/graph/servicesgraphe.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/lignes.h"
#include "shared/safecall.h"

#include <algorithm>

TManagerTableur::TManagerTableur() = default;

// Arrays still open hold a lock on data owned by the curves, so they are given back before the
// slots disappear.
TManagerTableur::~TManagerTableur() {
    FermeData(-1);
}

namespace {
// The first character is the axis letter, so the identifier starts at the second. An entry of zero
// or one character has none and gives GUID_NULL, which later resolves to no curve.
TGUID Identifiant(const std::string& entree) {
    if (entree.size() < 2) return GUID_NULL;
    return TFctGuid::StringToGuidSecurise(std::string_view(entree).substr(1));
}

// Both outputs are reset before any early return, so a caller may read them even when no curve is
// found; `abscisse` then stays false, even for an X entry. A failed lookup returns null, whereas a
// failure to get the axis variable goes through OleCheck.
ComPtr<ICourbe2D> CourbeParIdentifiant(const TGUID& g, bool x, bool* abscisse, ComPtr<ICourbe1D>* variable) {
    if (abscisse) *abscisse = false;
    if (variable) *variable = nullptr;
    if (TFctGuid::GuidisNull(g)) return nullptr;
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (!m) return nullptr;
    ComPtr<ICourbe2D> c;
    if (Failed(m->RechercherCourbeParIDF(g, c.Put())) || !c) return nullptr;
    if (abscisse) *abscisse = x;
    if (variable) {
        ComPtr<ICourbe1D> v;
        OleCheck(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
        *variable = v;
    }
    return c;
}
} // namespace

ComPtr<ICourbe2D> TManagerTableur::Courbe(const std::string& entree, bool* abscisse,
                                          ComPtr<ICourbe1D>* variable) {
    return CourbeParIdentifiant(Identifiant(entree), !entree.empty() && entree[0] == 'X', abscisse, variable);
}

// Uses the identifier already parsed for the column instead of reading the entry again. An index
// out of range is passed on as GUID_NULL so that the outputs are still reset.
ComPtr<ICourbe2D> TManagerTableur::CourbeIndex(int index, bool* abscisse, ComPtr<ICourbe1D>* variable) const {
    if (index < 0 || index >= LargeurMinimum()) return CourbeParIdentifiant(GUID_NULL, false, abscisse, variable);
    const size_t i = static_cast<size_t>(index);
    return CourbeParIdentifiant(FIdentifiants[i], !FListeCourbe[i].empty() && FListeCourbe[i][0] == 'X', abscisse,
                                variable);
}

// Rebuilds every identifier from the entries. Needed after a change to FListeCourbe that was not
// mirrored in FIdentifiants, since CourbeIndex reads both at the same index.
void TManagerTableur::LitIdentifiants() {
    FIdentifiants.resize(FListeCourbe.size());
    std::transform(FListeCourbe.begin(), FListeCourbe.end(), FIdentifiants.begin(), Identifiant);
}

void TManagerTableur::Clear() {
    // Must come before the lists are emptied: closing a slot finds its curve through the column's
    // identifier.
    FermeData(-1);
    FListeCourbe.clear();
    FIdentifiants.clear();
    FListePtrX.clear();
    FListePtrY.clear();
}

// Returns false when the entry is already shown; columns whose curve no longer exists have been
// dropped by then all the same. An occupied position is shifted right, a blank one is filled in
// place, and a position past the end is reached by adding blanks.
bool TManagerTableur::AjouteAffichage(const std::string& entree, int index) {
    // Runs from the last column down so that an erasure does not shift the columns still to be
    // checked. Blank columns are kept, as they hold a position.
    for (size_t i = FListeCourbe.size(); i-- > 0;)
        if (!FListeCourbe[i].empty() && !CourbeIndex(static_cast<int>(i))) {
            Ferme(i);
            FListeCourbe.erase(FListeCourbe.begin() + static_cast<std::ptrdiff_t>(i));
            FIdentifiants.erase(FIdentifiants.begin() + static_cast<std::ptrdiff_t>(i));
            FListePtrX.erase(FListePtrX.begin() + static_cast<std::ptrdiff_t>(i));
            FListePtrY.erase(FListePtrY.begin() + static_cast<std::ptrdiff_t>(i));
        }
    if (std::find(FListeCourbe.begin(), FListeCourbe.end(), entree) != FListeCourbe.end()) return false;
    index = std::max(index, 0);
    const size_t n = FListeCourbe.size();
    if (static_cast<size_t>(index) < n) {
        const auto pos = static_cast<std::ptrdiff_t>(index);
        if (!FListeCourbe[static_cast<size_t>(index)].empty()) {
            FListeCourbe.insert(FListeCourbe.begin() + pos, entree);
            FListePtrX.insert(FListePtrX.begin() + pos, TSlot{});
            FListePtrY.insert(FListePtrY.begin() + pos, TSlot{});
            if (OnInsertion) OnInsertion(index + 1);
        } else {
            FListeCourbe[static_cast<size_t>(index)] = entree;
        }
    } else {
        // Pads with blank columns up to the position: with 2 columns and index 4, columns 2 and 3
        // become blank and the entry lands at 4.
        FListeCourbe.resize(static_cast<size_t>(index));
        FListePtrX.resize(static_cast<size_t>(index));
        FListePtrY.resize(static_cast<size_t>(index));
        FListeCourbe.push_back(entree);
        FListePtrX.emplace_back();
        FListePtrY.emplace_back();
    }
    LitIdentifiants();
    return true;
}

// The position advances for each line, even one refused as a duplicate.
void TManagerTableur::AjouteDesAffichage(const std::string& entrees, int premier) {
    int i = premier;
    for (const std::string& l : LignesTexte(entrees))
        AjouteAffichage(l, i++);
}

bool TManagerTableur::RetireAffichage(const std::string& entree) {
    const auto it = std::find(FListeCourbe.begin(), FListeCourbe.end(), entree);
    if (it == FListeCourbe.end()) return false;
    return RetireAffichage(static_cast<int>(it - FListeCourbe.begin()));
}

// Removes the column and shifts those on its right one place left. A blank column is refused;
// ViderAffichage is the counterpart that leaves the others in place.
bool TManagerTableur::RetireAffichage(int index) {
    if (index < 0 || index >= LargeurMinimum() || FListeCourbe[static_cast<size_t>(index)].empty())
        return false;
    const size_t i = static_cast<size_t>(index);
    Ferme(i);
    FListeCourbe.erase(FListeCourbe.begin() + index);
    FIdentifiants.erase(FIdentifiants.begin() + index);
    FListePtrX.erase(FListePtrX.begin() + index);
    FListePtrY.erase(FListePtrY.begin() + index);
    return true;
}

void TManagerTableur::ViderAffichage(int index) {
    if (index < 0 || index >= LargeurMinimum()) return;
    const size_t i = static_cast<size_t>(index);
    Ferme(i);
    // The last column is dropped rather than left blank; blanks before it remain. Emptying index 2
    // of three columns leaves two.
    if (i + 1 == FListeCourbe.size()) {
        FListeCourbe.pop_back();
        FIdentifiants.pop_back();
        FListePtrX.pop_back();
        FListePtrY.pop_back();
        return;
    }
    FListeCourbe[i].clear();
    FIdentifiants[i] = GUID_NULL;
}

void TManagerTableur::DeplaceAffichage(int actuel, int nouveau) {
    const int n = LargeurMinimum();
    if (actuel < 0 || nouveau < 0 || (actuel >= n && nouveau >= n)) return;
    // The source lies past the end, so it is a blank column that moves: a blank is inserted at
    // `nouveau` and the rest shift right.
    if (actuel >= n) {
        FListeCourbe.insert(FListeCourbe.begin() + nouveau, std::string());
        FListePtrX.insert(FListePtrX.begin() + nouveau, TSlot{});
        FListePtrY.insert(FListePtrY.begin() + nouveau, TSlot{});
        LitIdentifiants();
        return;
    }
    if (nouveau >= n) {
        FListeCourbe.resize(static_cast<size_t>(nouveau) + 1);
        FListePtrX.resize(static_cast<size_t>(nouveau) + 1);
        FListePtrY.resize(static_cast<size_t>(nouveau) + 1);
    }
    // `nouveau` is the index after the move, since the insertion follows the erasure: moving 0 to
    // 2 turns A, B, C into B, C, A. The slots travel with their entries, so open arrays stay with
    // their column.
    auto deplace = [&](auto& v) {
        auto e = std::move(v[static_cast<size_t>(actuel)]);
        v.erase(v.begin() + actuel);
        v.insert(v.begin() + nouveau, std::move(e));
    };
    deplace(FListeCourbe);
    deplace(FListePtrX);
    deplace(FListePtrY);
    LitIdentifiants();
}

std::string TManagerTableur::FournirAffichage(int index) const {
    if (index < 0 || index >= LargeurMinimum()) return {};
    return FListeCourbe[static_cast<size_t>(index)];
}

std::string TManagerTableur::FournirListeAffichage(int premier, int dernier, bool avecGuidNul) const {
    std::string r;
    for (int i = premier; i <= dernier; ++i) {
        if (i >= 0 && i < LargeurMinimum())
            r += FListeCourbe[static_cast<size_t>(i)] + "\r\n";
        else if (avecGuidNul)
            r += "\r\n";
    }
    // A single blank column gives an empty text instead of a lone line break.
    if (r == "\r\n") r.clear();
    return r;
}

std::string TManagerTableur::GetListeCourbe() const {
    // A string list's text: every entry followed by CR LF, so trailing empty columns stay.
    std::string r;
    for (const std::string& e : FListeCourbe) r += e + "\r\n";
    return r;
}

void TManagerTableur::SetListeCourbe(const std::string& texte) {
    Clear();
    FListeCourbe = LignesTexte(texte);
    LitIdentifiants();
    // afterset: one closed slot per entry.
    FListePtrX.assign(FListeCourbe.size(), TSlot{});
    FListePtrY.assign(FListeCourbe.size(), TSlot{});
}

int32_t TManagerTableur::HauteurMinimum() const {
    int32_t h = 0;
    for (int i = 0; i < LargeurMinimum(); ++i) {
        ComPtr<ICourbe1D> v;
        if (!CourbeIndex(i, nullptr, &v) || !v) continue;
        int32_t n = 0;
        OleCheck(v->Get_NbData(&n));
        h = std::max(h, n);
    }
    return h;
}

// Height up to the last filled point: an index of 4 gives 5 rows, and the starting -1 gives 0.
int32_t TManagerTableur::HauteurMinimum_NonVide() const {
    int32_t h = 0;
    for (int i = 0; i < LargeurMinimum(); ++i) {
        ComPtr<ICourbe1D> v;
        if (!CourbeIndex(i, nullptr, &v) || !v) continue;
        int32_t d = -1;
        OleCheck(v->DernierPointNonNan(&d));
        h = std::max(h, d + 1);
    }
    return h;
}

std::string TManagerTableur::FournirNomFormuleDepuisAffichage(const std::string& entree) {
    bool x = false;
    return NomFormule(Courbe(entree, &x), x);
}

std::string TManagerTableur::FournirNomFormule(int index) const {
    bool x = false;
    return NomFormule(CourbeIndex(index, &x), x);
}

// A Y column is named by its variable alone, an X column as the X name, a dot, then the Y name,
// which tells apart curves whose X variables share a name.
std::string TManagerTableur::NomFormule(const ComPtr<ICourbe2D>& c, bool x) {
    if (!c) return {};
    ComPtr<ICourbe1D> cy;
    OleCheck(c->Get_Y(cy.Put()));
    std::string nomY;
    OleCheck(cy->Get_NomAvecIndex(&nomY));
    if (!x) return nomY;
    ComPtr<ICourbe1D> cx;
    OleCheck(c->Get_X(cx.Put()));
    std::string nomX;
    OleCheck(cx->Get_Nom(&nomX));
    return nomX + "." + nomY;
}

void TManagerTableur::Ouvre(size_t i, const ComPtr<ICourbe2D>& c) {
    if (!c) return;
    auto prend = [](const ComPtr<ICourbe1D>& v, TSlot& s) {
        // A slot already holding an array is left alone, so repeated openings take one lock,
        // matching the single unlock in Ferme.
        if (s.Tableau || !v) return;
        PSafeArray a = nullptr;
        OleCheck(v->Get_Data(&a));
        if (!a) return;
        a->Lock();
        s.Tableau = a;
    };
    ComPtr<ICourbe1D> x, y;
    OleCheck(c->Get_X(x.Put()));
    OleCheck(c->Get_Y(y.Put()));
    prend(x, FListePtrX[i]);
    prend(y, FListePtrY[i]);
}

// Call it while the column's entry and identifier are still in place, because they lead to the
// curve. The stored pointer is compared with the curve's current array and is not dereferenced, as
// that array may be gone.
void TManagerTableur::Ferme(size_t i) {
    TSlot& sx = FListePtrX[i];
    TSlot& sy = FListePtrY[i];
    if (!sx.Tableau && !sy.Tableau) return;
    // Only arrays the curve still owns are unlocked: a deleted curve took its arrays with it.
    ComPtr<ICourbe2D> c = CourbeIndex(static_cast<int>(i));
    auto rend = [&c](TSlot& s, bool x) {
        if (!s.Tableau) return;
        ComPtr<ICourbe1D> v;
        PSafeArray a = nullptr;
        if (c && !Failed(x ? c->Get_X(v.Put()) : c->Get_Y(v.Put())) && v && !Failed(v->Get_Data(&a)) &&
            a == s.Tableau)
            a->Unlock();
        s.Tableau = nullptr;
    };
    rend(sx, true);
    rend(sy, false);
}

void TManagerTableur::OuvreData(int index) {
    if (index < 0) {
        for (size_t i = 0; i < FListeCourbe.size(); ++i)
            Ouvre(i);
    } else if (index < LargeurMinimum()) {
        Ouvre(static_cast<size_t>(index));
    }
}

// Spares the lookup when the caller already has the curve. It must be the column's own, since
// Ferme finds the curve again by identifier and unlocks only a matching array.
void TManagerTableur::OuvreData(int index, const ComPtr<ICourbe2D>& courbe) {
    if (index >= 0 && index < LargeurMinimum()) Ouvre(static_cast<size_t>(index), courbe);
}

void TManagerTableur::FermeData(int index) {
    if (index < 0) {
        for (size_t i = 0; i < FListeCourbe.size(); ++i)
            Ferme(i);
    } else if (index < LargeurMinimum()) {
        Ferme(static_cast<size_t>(index));
    }
}

// Null unless the column has been opened; the pointer is meant for use until the column is closed.
double* TManagerTableur::FournirPtrData(int index, bool abscisse) const {
    if (index < 0 || index >= LargeurMinimum()) return nullptr;
    const TSlot& s =
        abscisse ? FListePtrX[static_cast<size_t>(index)] : FListePtrY[static_cast<size_t>(index)];
    return s.Tableau ? s.Tableau->Data() : nullptr;
}

const double* TManagerTableur::Valeurs(int index, bool abscisse, int32_t& n) const {
    n = 0;
    if (index < 0 || index >= LargeurMinimum()) return nullptr;
    const TSlot& s =
        abscisse ? FListePtrX[static_cast<size_t>(index)] : FListePtrY[static_cast<size_t>(index)];
    if (!s.Tableau) return nullptr;
    n = s.Tableau->Length();
    return s.Tableau->Data();
}

void TManagerTableur::ModifNBData(const ComPtr<ICourbe2D>& c, int32_t nombre, bool agrandirSeulement,
                                  bool abscisse) {
    if (!c) return;
    ComPtr<ICourbe1D> v;
    OleCheck(abscisse ? c->Get_X(v.Put()) : c->Get_Y(v.Put()));
    if (!v) return;
    int32_t n = 0;
    OleCheck(v->Get_NbData(&n));
    // With 10 points and `nombre` 5, the size stays 10 when `agrandirSeulement` is set and becomes
    // 5 otherwise.
    if (n < nombre || !agrandirSeulement) OleCheck(v->Set_NbData(nombre));
}
