/*
 * Serves the spreadsheet's cell, range, clipboard and row operations on one collection of
 * placements, ListePositionFormule, and its calculation order. Inserting or deleting rows must
 * shift both, placements first, before CalculPlage recomputes the moved rows. Bulk operations such
 * as pasting, cutting, renaming or loading call OublieSuite before they touch anything, because
 * cell entry relies on a remembered run that they would make stale. A load fills the collection
 * directly and AfterSet then registers it. The noexcept methods that can fail run their work
 * inside SafeCall and return its result.
 */
#include "document/tableur/tableur.h"

#include "core/base/langue/i18n.h"
#include "document/base/outils.h"
#include "document/base/proprietes.h"
#include "document/base/routinesdocument.h"
#include "document/edition.h"
#include "document/gestionnaires.h"
#include "document/tableur/outilstableur.h"

#include <stdexcept>

namespace {
// Rows one insertion or deletion may move: more can only be a wrong count.
constexpr int32_t kLignesMax = 10'000'000;

// Only the upper bound is refused here; the callers treat zero and negative counts as nothing to
// do. The limit matters because rows are inserted and deleted in the placements one at a time.
void VerifieNombre(int32_t nombre) {
    if (nombre > kLignesMax) throw std::runtime_error(i18n::_("Le nombre de lignes est trop grand"));
}
} // namespace

TTableur::TTableur(IEdition* parent) : TManagerSimple<ITableur>(parent) {}

TTableur::TTableur(IEdition* parent, TManagerDesMoteurDeCalCul::TFabriqueMoteur fabrique)
    : TManagerSimple<ITableur>(parent), ListePositionFormule(std::move(fabrique)) {}

// The result is null when there is no parent document, so callers have to allow for that.
ComPtr<ICourbes2D> TTableur::Courbes() const {
    ComPtr<ICourbes2D> c;
    if (FParent) OleCheck(FParent->Courbes(c.Put()));
    return c;
}

// The result is written straight through out, which must therefore point to a string.
HRESULT TTableur::Get_FormuleCellule(const std::string& idfCourbe, int32_t index, std::string* out) noexcept {
    return SafeCall([&] { *out = ListePositionFormule.FormuleCase(idfCourbe, index); });
}

HRESULT TTableur::Set_FormuleCellule(const std::string& idfCourbe, int32_t index,
                                     const std::string& formule) noexcept {
    // The next row of a column being typed down: only its range lengthened.
    if (ListePositionFormule.ProlongeVite(idfCourbe, index, formule)) return S_OK;
    // ProlongeVite declined the cell, so the slower path decides between lengthening a range,
    // leaving the cell alone and placing the formula.
    return PlaceFormuleCellule(idfCourbe, index, formule);
}

HRESULT TTableur::PlaceFormuleCellule(const std::string& idfCourbe, int32_t index,
                                      const std::string& formule) noexcept {
    return SafeCall([&] {
        if (ListePositionFormule.ProlongeSuite(idfCourbe, index, formule)) return;
        const std::string* actuelle = ListePositionFormule.TexteCase(idfCourbe, index);
        // A null pointer means the cell has no formula, which equals an empty text here. Writing
        // back what the cell already holds thus ends without a new placement.
        if (actuelle ? *actuelle == formule : formule.empty()) return;
        ListePositionFormule.PlacerFormule(idfCourbe, index, formule);
    });
}

// Places one formula on a range, with a message to the document per row when annonce is set and a
// parent exists. The rows reported in premier and dernier are written after SafeCall, so they are
// set even when the work fails midway, and stay -1 if nothing was recorded. Either pointer may be
// null.
HRESULT TTableur::Set_FormulePlage(const std::string& idfCourbe, int32_t debut, int32_t fin,
                                   const std::string& formule, WordBool annonce, int32_t* premier,
                                   int32_t* dernier) noexcept {
    int32_t p = -1, d = -1;
    const HRESULT r = SafeCall([&] {
        if (annonce == 0 || !FParent) {
            ListePositionFormule.PlacerPlageDepuisLeBas(idfCourbe, debut, fin, formule, nullptr, p, d);
            return;
        }
        // The receiver is held once for the run; a row's message goes through the document again
        // when its receiver changed meanwhile.
        const auto* edition = dynamic_cast<const TEdition*>(FParent);
        // This stays null when the parent is not a TEdition or has no receiver; messages then go
        // through FParent.
        ComPtr<ICallBackEdition> ecoute;
        if (edition) ecoute = edition->Ecoute();
        const std::string vide;
        const auto apres = [&](int32_t ligne) {
            // The first row of the range sends no message from here: for rows 4 to 8, only rows 5
            // to 8 do.
            if (ligne <= debut) return;
            if (ecoute && edition->Ecoute(ecoute.Get()))
                OleCheck(ecoute->Avertir(0, 0, vide, 4));
            else
                OleCheck(FParent->Avertir(0, 0, vide, 4));
        };
        ListePositionFormule.PlacerPlageDepuisLeBas(idfCourbe, debut, fin, formule, apres, p, d);
    });
    if (premier) *premier = p;
    if (dernier) *dernier = d;
    return r;
}

HRESULT TTableur::Copier(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) noexcept {
    return SafeCall([&] { Presse.Copier(ListePositionFormule, listeIDFCourbe, debut, fin); });
}

HRESULT TTableur::Coller(const std::string& listeIDFCourbe, int32_t debut, int32_t fin,
                         WordBool forceHauteur) noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        Presse.Coller(ListePositionFormule, listeIDFCourbe, debut, fin, forceHauteur != 0);
    });
}

// Recomputes a row range in each listed column. A bound of -1 means there is nothing to calculate,
// but the remembered run is dropped even then.
void TTableur::CalculPlage(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) {
    ListePositionFormule.OublieSuite();
    if (debut == -1 || fin == -1) return;
    ComPtr<ICourbes2D> courbes = Courbes();
    for (const auto& idf : tableur::Lignes(listeIDFCourbe))
        ListePositionFormule.OrdreCalcul().CalculPlage(idf, debut, fin, courbes.Get());
}

HRESULT TTableur::CalculerPlage(const std::string& listeIDFCourbe, int32_t debut, int32_t fin) noexcept {
    return SafeCall([&] { CalculPlage(listeIDFCourbe, debut, fin); });
}

// Brings the calculation order up to date with the document's curves, then recomputes everything.
// The steps depend on each other: vanished curves must be gone and names linked again before
// CalculTout runs, or formulas would be calculated from outdated links.
HRESULT TTableur::MAJ() noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        TManagerOrdreCalcul& ordre = ListePositionFormule.OrdreCalcul();
        ordre.MAJ();
        ComPtr<ICourbes2D> courbes = Courbes();
        // The formulas of a vanished curve leave the calculation order; their placements stay.
        for (int32_t i = 0;; ++i) {
            const std::string idf = ordre.FournirIDFDispo(i);
            if (idf.empty()) break;
            ComPtr<ICourbe2D> courbe;
            TGUID g{};
            // The identifier is one leading character followed by a GUID, so a single character
            // can't name a curve.
            bool lu = idf.size() > 1;
            if (lu) {
                try {
                    g = melvane::StringToGuidStrict(std::string_view(idf).substr(1));
                } catch (...) {
                    // An unreadable identifier is treated like a vanished curve instead of
                    // stopping the whole update.
                    lu = false;
                }
            }
            if (lu && courbes) OleCheck(courbes->RechercherCourbeParIDF(g, courbe.Put()));
            if (!courbe) {
                TCourbeOrdreCalcul* col = ordre.CourbeExistante(idf);
                // MaxCellule is a row index and Supprime takes a count from row 0: a highest row
                // of 9 means 10 rows.
                if (col) ordre.Supprime(idf, 0, col->MaxCellule() + 1);
            }
        }
        // A formula whose names now stand for other curves reads those.
        ordre.Relie();
        ordre.CalculTout(courbes.Get());
    });
}

HRESULT TTableur::Couper(const std::string& listeIDFCourbe, int32_t a, int32_t b) noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        // The copy has to come first, as clearing would leave nothing to copy. If clearing then
        // refuses the block for its size, the cells are intact but the clipboard already holds the
        // new block.
        Presse.Copier(ListePositionFormule, listeIDFCourbe, a, b);
        // The rows copied are the rows cleared.
        TProprieteCopier::Effacer(ListePositionFormule, listeIDFCourbe, a, b);
    });
}

// Inserts rows before index in the listed columns. With index 5 and nombre 2, the formula of row 5
// moves to row 7, and recalculation starts at 7, the first moved row.
HRESULT TTableur::InsererLignes(const std::string& listeIDFCourbe, int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        VerifieNombre(nombre);
        if (nombre <= 0 || index < 0) return;
        const auto colonnes = tableur::Lignes(listeIDFCourbe);
        for (const auto& idf : colonnes)
            for (int i = 0; i < ListePositionFormule.Count(); ++i) {
                TPositionFormuleItem* p = ListePositionFormule.Position(i);
                if (p->IDFCourbe != idf) continue;
                for (int32_t k = 0; k < nombre; ++k)
                    p->ListeDebutFin.InsereLigne(index);
            }
        TManagerOrdreCalcul& ordre = ListePositionFormule.OrdreCalcul();
        for (const auto& idf : colonnes) {
            ordre.Insere(idf, index, nombre);
            if (TCourbeOrdreCalcul* col = ordre.CourbeExistante(idf))
                CalculPlage(idf, index + nombre, col->MaxCellule());
        }
    });
}

// Removes rows and closes the gap in the listed columns. Each pass deletes at the same index
// because the rows below have moved up: index 5 and nombre 3 remove the former rows 5, 6 and 7.
// Recalculation starts at index, where the first moved row now stands.
HRESULT TTableur::SupprimerLignes(const std::string& listeIDFCourbe, int32_t index, int32_t nombre) noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        VerifieNombre(nombre);
        if (nombre <= 0 || index < 0) return;
        const auto colonnes = tableur::Lignes(listeIDFCourbe);
        // Items are visited from the last to the first so that Delete(i) doesn't shift one still
        // to be visited.
        for (const auto& idf : colonnes)
            for (int i = ListePositionFormule.Count() - 1; i >= 0; --i) {
                TPositionFormuleItem* p = ListePositionFormule.Position(i);
                if (p->IDFCourbe != idf) continue;
                for (int32_t k = 0; k < nombre && p->ListeDebutFin.Count() > 0; ++k)
                    p->ListeDebutFin.SupprimeLigne(index);
                // An item left without ranges places its formula nowhere, so it is removed, and
                // OublieItems follows as after other direct changes to the items.
                if (p->ListeDebutFin.Count() == 0) {
                    ListePositionFormule.Delete(i);
                    ListePositionFormule.OublieItems();
                }
            }
        TManagerOrdreCalcul& ordre = ListePositionFormule.OrdreCalcul();
        for (const auto& idf : colonnes) {
            ordre.Supprime(idf, index, nombre);
            if (TCourbeOrdreCalcul* col = ordre.CourbeExistante(idf))
                CalculPlage(idf, index, col->MaxCellule());
        }
    });
}

HRESULT TTableur::Extraction(std::string* out) noexcept {
    return SafeCall([&] {
        *out = ListePositionFormule.Extraction() + "\r\n--------------------------------------\r\n\r\n" +
               Presse.MemoirePositionFormule.Extraction();
    });
}

HRESULT TTableur::Effacer(const std::string& listeIDFCourbe, int32_t debut, int32_t nombre) noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        // The count becomes an inclusive last row: debut 4 and nombre 3 clear rows 4 to 6.
        TProprieteCopier::Effacer(ListePositionFormule, listeIDFCourbe, debut, debut + nombre - 1);
    });
}

// Empties the placements and the calculation order together, so that no calculation remains for a
// removed placement. Presse is left alone, and a block copied earlier can still be pasted.
void TTableur::ViderTableur() {
    ListePositionFormule.OublieSuite();
    ListePositionFormule.Clear();
    ListePositionFormule.OublieItems();
    ListePositionFormule.OrdreCalcul().Clear();
}

HRESULT TTableur::Vider() noexcept {
    return SafeCall([&] { ViderTableur(); });
}

// Accepts the call and does nothing; the four arguments are ignored.
HRESULT TTableur::Reserve(int32_t, int32_t, int32_t, int32_t) noexcept {
    return S_OK;
}

// Renames a variable by rewriting the formula texts. Placements refer to a formula by its index in
// the list, so they need no change, but the engines and the calculation order are addressed by
// text and must be told of each rewritten one. The last argument has no effect.
HRESULT TTableur::RenommerVariable(const std::string& ancien, const std::string& nouveau, WordBool) noexcept {
    return SafeCall([&] {
        ListePositionFormule.OublieSuite();
        TManagerOrdreCalcul& ordre = ListePositionFormule.OrdreCalcul();
        ListePositionFormule.OublieItems();
        for (auto& f : ListePositionFormule.ListeFormule) {
            std::string n = RenommerVariableDansFormule(f, ancien, nouveau);
            if (n == f) continue;
            // f is a reference into the list and is overwritten next, while both calls below still
            // need the old text.
            const std::string vieux = f;
            f = n;
            ordre.ManagerDesMoteurDeCalCul().ModifierFormule(vieux, n);
            ordre.ChangementFormule(vieux, n);
        }
    });
}

HRESULT TTableur::ColonnesLectrices(const std::string& listeIDFCourbe, std::string* out) noexcept {
    return SafeCall([&] {
        std::string r;
        for (const std::string& idf : ListePositionFormule.OrdreCalcul().ColonnesLectrices(tableur::Lignes(listeIDFCourbe)))
            r += idf + "\r\n";
        *out = std::move(r);
    });
}

// Errors are looked up by formula text, so cells sharing a formula get the same answer. A cell
// without a formula gives an empty text.
HRESULT TTableur::Get_ErreurCellule(const std::string& idfCourbe, int32_t index, std::string* out) noexcept {
    return SafeCall([&] {
        const std::string* f = ListePositionFormule.TexteCase(idfCourbe, index);
        *out = f ? ListePositionFormule.OrdreCalcul().ManagerDesMoteurDeCalCul().Erreur(*f) : std::string();
    });
}

std::string TTableur::ListeFormuleText() const {
    return tableur::TexteLignes(ListePositionFormule.ListeFormule);
}

// Placements hold positions in this list, so the order of the lines matters: swapping two lines
// swaps the formulas of their cells.
void TTableur::SetListeFormuleText(const std::string& texte) {
    ListePositionFormule.OublieSuite();
    ListePositionFormule.ListeFormule = tableur::Lignes(texte);
    ListePositionFormule.OublieItems();
}

void TTableur::BeforeSet() {
    ListePositionFormule.OublieSuite();
}

void TTableur::AfterSet() {
    ListePositionFormule.OublieSuite();
    // The formula list and the placements have both been set by now, so each placement can find
    // its text.
    ListePositionFormule.EnregistreTout();
}

void TTableur::DoCleanBeforeDestroy() {
    ListePositionFormule.OublieSuite();
    TManagerSimple<ITableur>::DoCleanBeforeDestroy();
    ListePositionFormule.OrdreCalcul().Clear();
    // The clipboard is a full collection with a calculation order of its own, which has to be
    // emptied as well.
    Presse.MemoirePositionFormule.OrdreCalcul().Clear();
}

void TTableur::DoRead(const std::string& nomFichier, const std::string& tag) {
    ListePositionFormule.OublieSuite();
    // Emptied first so that the file's formulas replace the present ones instead of adding to
    // them.
    ViderTableur();
    Lire(nomFichier, tag);
}

const TClasseInfo& TTableur::StaticClassInfo() {
    using P = TPropDoc<TTableur>;
    using C = TTableur;
    static const TClasseInfo info(
        "TTableur", &TInterface_ObjectSauvegarde::StaticClassInfo(), nullptr,
        {
            P::Texte(
                "ListeFormuleText", [](C& c) { return c.ListeFormuleText(); },
                [](C& c, const std::string& s) { c.SetListeFormuleText(s); }),
            TProp<TTableur>::Objet("ListePositionFormule", "TCollectionPositionFormule",
                                   &TTableur::ListePositionFormule),
        });
    return info;
}

namespace {
// Detach hands the reference to the caller, who must release it.
IUnknown* FabriqueTableur(IEdition* racine) {
    return ComPtr<ITableur>(new TTableur(racine)).Detach();
}
// Its construction during static initialisation registers the maker; no other code here refers to
// it.
const TEnregistreGestionnaire enregistrement(TGestionnaire::Tableur, ITableur::IID, &FabriqueTableur);
} // namespace
