/*
 * Records which formula stands in which rows of each column, and keeps the calculation order in
 * step. A placement joins a column identifier, a position in ListeFormule and a set of row ranges.
 * Placing a formula takes the rows out of their old placement, adds them to the one for the new
 * text, then registers the links. ItemsDe caches the placements of one column and FSuite remembers
 * the last row placed, so code that changes the placements must drop these with OublieItems and
 * OublieSuite. ProlongeSuite and BasMontee serve fills that go down or up a column, and
 * EnregistreTout rebuilds the calculation order from the placements.
 */
#include "document/tableur/collectionpositionformule.h"

#include "core/base/langue/i18n.h"
#include "document/base/outils.h"
#include "document/tableur/outilstableur.h"

#include <algorithm>
#include <stdexcept>

// ---- ranges

void TDebutFinItem::Affecte(int32_t a, int32_t b) {
    // The bounds may come in either order; both are inclusive, and the smaller one is stored
    // first.
    IndexDebut = std::min(a, b);
    IndexFin = std::max(a, b);
}

TCollectionDebutFin::TCollectionDebutFin() : TCollection(TDebutFinItem::StaticClassInfo()) {}

// Appends the range as given, without joining it to a neighbour or looking for an overlap; that is
// left to the caller.
TDebutFinItem* TCollectionDebutFin::Ajoute(int32_t debut, int32_t fin) {
    auto* d = static_cast<TDebutFinItem*>(Add());
    d->Affecte(debut, fin);
    return d;
}

// Gives the position of the first range that holds the row, or -1. The ranges are not sorted, so
// the search cannot stop early.
int TCollectionDebutFin::RechercheDebutFin(int32_t ligne) const {
    for (int k = 0; k < Count(); ++k)
        if (DebutFin(k)->Contient(ligne)) return k;
    return -1;
}

// Takes one row out of range k, which must contain it. Removing 5 from 3..9 leaves 3..4 and 6..9,
// added at the end of the list; removing 3 leaves just 4..9.
void TCollectionDebutFin::SupprimeIndex(int k, int32_t ligne) {
    // Copied first, because Delete removes the item that holds them.
    const int32_t debut = DebutFin(k)->IndexDebut, fin = DebutFin(k)->IndexFin;
    Delete(k);
    if (ligne > debut) Ajoute(debut, ligne - 1);
    if (ligne < fin) Ajoute(ligne + 1, fin);
}

// Joins range k to a range that touches it, then repeats from the result. With 1..3, 5..7 and
// 4..4, starting at the last, it makes 1..4 and then 1..7.
void TCollectionDebutFin::TasseLeGroupe(int k) {
    for (;;) {
        const TDebutFinItem* dk = DebutFin(k);
        int j = -1;
        for (int i = 0; i < Count(); ++i) {
            if (i == k) continue;
            const TDebutFinItem* di = DebutFin(i);
            // Compared in 64 bits, so adding 1 to the largest int32_t does not overflow.
            if (int64_t{di->IndexDebut} == int64_t{dk->IndexFin} + 1 ||
                int64_t{di->IndexFin} + 1 == dk->IndexDebut) {
                j = i;
                break;
            }
        }
        if (j < 0) return;
        DebutFin(j)->Affecte(std::min(DebutFin(j)->IndexDebut, dk->IndexDebut),
                             std::max(DebutFin(j)->IndexFin, dk->IndexFin));
        Delete(k);
        // Deleting k moves the later ranges down one position, so the index of the joined range is
        // corrected.
        k = j > k ? j - 1 : j;
    }
}

// The ranges end as Ajoute then TasseLeGroupe leave them, in the same order.
void TCollectionDebutFin::AjouteLigne(int32_t ligne) {
    // The row must not be in a range yet, since this search looks just for ranges that touch it.
    // With 1..3 and 5..7, row 4 first makes 1..4, and TasseLeGroupe then joins both into 1..7.
    for (int k = 0; k < Count(); ++k) {
        TDebutFinItem* d = DebutFin(k);
        if (int64_t{d->IndexFin} + 1 == ligne) {
            d->IndexFin = ligne;
        } else if (d->IndexDebut == int64_t{ligne} + 1) {
            d->IndexDebut = ligne;
        } else {
            continue;
        }
        TasseLeGroupe(k);
        return;
    }
    Ajoute(ligne, ligne);
}

void TCollectionDebutFin::InsereLigne(int32_t ligne) {
    // The count is taken before the loop: the tails added below are already shifted and must not
    // be shifted again.
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        TDebutFinItem* d = DebutFin(k);
        if (d->Contient(ligne)) {
            const int32_t fin = d->IndexFin;
            // The inserted row gets no formula, so the range is split around it: inserting at 4
            // turns 2..6 into 2..3 and 5..7. When the range starts at the inserted row, it moves
            // down whole.
            if (ligne > d->IndexDebut) {
                d->IndexFin = ligne - 1;
                Ajoute(ligne + 1, fin + 1);
            } else {
                d->Affecte(ligne + 1, fin + 1);
            }
        } else if (d->IndexDebut > ligne) {
            d->Affecte(d->IndexDebut + 1, d->IndexFin + 1);
        }
    }
}

void TCollectionDebutFin::SupprimeLigne(int32_t ligne) {
    // Runs backwards so that Delete does not make the loop skip a range. Removing row 4 shortens
    // 2..6 to 2..5, and ranges further down move up by one.
    for (int k = Count() - 1; k >= 0; --k) {
        TDebutFinItem* d = DebutFin(k);
        if (d->Contient(ligne)) {
            if (d->IndexDebut == d->IndexFin)
                Delete(k);
            else
                --d->IndexFin;
        } else if (d->IndexDebut > ligne) {
            d->Affecte(d->IndexDebut - 1, d->IndexFin - 1);
        }
    }
    // Closing the gap can make two ranges touch, and the lower one then starts at the removed row:
    // 1..3 and 5..7 without row 4 become 1..3 and 4..6, joined here into 1..6.
    for (int k = 0; k < Count(); ++k)
        if (DebutFin(k)->IndexDebut == ligne) {
            TasseLeGroupe(k);
            break;
        }
}

// ---- placements

TCollectionPositionFormule::TCollectionPositionFormule()
    : TCollection(TPositionFormuleItem::StaticClassInfo()) {}

TCollectionPositionFormule::TCollectionPositionFormule(TManagerDesMoteurDeCalCul::TFabriqueMoteur fabrique)
    : TCollection(TPositionFormuleItem::StaticClassInfo()), FOrdreCalcul(std::move(fabrique)) {}

// An index outside ListeFormule gives an empty text.
std::string TCollectionPositionFormule::TexteFormule(const TPositionFormuleItem& item) const {
    return item.IndexFormule >= 0 && static_cast<size_t>(item.IndexFormule) < ListeFormule.size()
               ? ListeFormule[static_cast<size_t>(item.IndexFormule)]
               : std::string();
}

std::string TCollectionPositionFormule::FormuleCase(const std::string& idf, int32_t ligne) const {
    const std::string* f = TexteCase(idf, ligne);
    return f ? *f : std::string();
}

// Positions of the column's placements, in rising order, kept for the last column asked. The count
// check alone would miss a deletion followed by an addition, so changes also call OublieItems. The
// reference is refilled when another column is asked for.
const std::vector<int>& TCollectionPositionFormule::ItemsDe(const std::string& idf) const {
    if (FItemsValides && FItemsNombre == Count() && FItemsIdf == idf) return FItems;
    FItemsValides = false;
    FItems.clear();
    for (int i = 0; i < Count(); ++i)
        if (Position(i)->IDFCourbe == idf) FItems.push_back(i);
    FItemsIdf = idf;
    FItemsNombre = Count();
    FItemsValides = true;
    return FItems;
}

// Points into ListeFormule, so the pointer must not be kept once a formula may have been added.
// Null means no placement, or a placement whose index is out of range.
const std::string* TCollectionPositionFormule::TexteCase(const std::string& idf, int32_t ligne) const {
    for (int i : ItemsDe(idf)) {
        const TPositionFormuleItem* p = Position(i);
        if (p->ListeDebutFin.RechercheDebutFin(ligne) >= 0) {
            const int32_t k = p->IndexFormule;
            if (k < 0 || static_cast<size_t>(k) >= ListeFormule.size()) return nullptr;
            return &ListeFormule[static_cast<size_t>(k)];
        }
    }
    return nullptr;
}

// item and plage are written only when the row is found.
bool TCollectionPositionFormule::RechercheCase(const std::string& idf, int32_t ligne, int& item,
                                               int& plage) const {
    for (int i : ItemsDe(idf)) {
        const int k = Position(i)->ListeDebutFin.RechercheDebutFin(ligne);
        if (k >= 0) {
            item = i;
            plage = k;
            return true;
        }
    }
    return false;
}

int TCollectionPositionFormule::RechercheFormule(const std::string& idf, int32_t indexFormule) const {
    for (int i : ItemsDe(idf))
        if (Position(i)->IndexFormule == indexFormule) return i;
    return -1;
}

// Tries the last formula used first, which makes repeated placement of one text cheap. Otherwise
// texts that differ only in case share one entry, and the spelling stored first is kept.
int32_t TCollectionPositionFormule::IndexFormuleAjoute(const std::string& formule) {
    if (FDerniereFormule < ListeFormule.size() && ListeFormule[FDerniereFormule] == formule)
        return static_cast<int32_t>(FDerniereFormule);
    for (size_t i = 0; i < ListeFormule.size(); ++i)
        if (tableur::EgalSansCasse(ListeFormule[i], formule)) return static_cast<int32_t>(FDerniereFormule = i);
    ListeFormule.push_back(formule);
    FDerniereFormule = ListeFormule.size() - 1;
    return static_cast<int32_t>(ListeFormule.size() - 1);
}

// Changes the placements alone; the caller must bring the calculation order in line. A placement
// left without a range is deleted, which shifts the positions after it.
void TCollectionPositionFormule::RetireCase(const std::string& idf, int32_t ligne) {
    OublieSuite();
    int item = -1, plage = -1;
    if (!RechercheCase(idf, ligne, item, plage)) return;
    TCollectionDebutFin& l = Position(item)->ListeDebutFin;
    l.SupprimeIndex(plage, ligne);
    if (l.Count() == 0) {
        Delete(item);
        OublieItems();
    }
}

void TCollectionPositionFormule::PlacerFormule(const std::string& idf, int32_t ligne,
                                               const std::string& formule) {
    OublieSuite();
    // A blank text clears the cell in both the placements and the calculation order.
    if (textexml::Trim(formule).empty()) {
        RetireCase(idf, ligne);
        FOrdreCalcul.EffaceCellule(idf, ligne);
        return;
    }
    if (ligne < 0 || ligne > TManagerOrdreCalcul::kLigneMax) {
        std::string m = i18n::_("La ligne %d est hors du tableur");
        m.replace(m.find("%d"), 2, std::to_string(ligne));
        throw std::runtime_error(m);
    }
    const int32_t index = IndexFormuleAjoute(formule);
    // The row leaves its old placement first, so that it never belongs to two. The search for the
    // formula's placement comes after, because this call can delete an item and shift positions.
    RetireCase(idf, ligne);
    const int item = RechercheFormule(idf, index);
    if (item >= 0) {
        Position(item)->ListeDebutFin.AjouteLigne(ligne);
    } else {
        auto* p = static_cast<TPositionFormuleItem*>(Add());
        OublieItems();
        p->IDFCourbe = idf;
        p->IndexFormule = index;
        p->ListeDebutFin.Ajoute(ligne, ligne);
    }
    TManagerDesMoteurDeCalCul& moteurs = FOrdreCalcul.ManagerDesMoteurDeCalCul();
    // The formula is given to the engines before its links are asked for below.
    moteurs.Ajoute(formule);
    try {
        FOrdreCalcul.AjouteLiaison(idf, ligne, moteurs.Liens(formule), formule);
    } catch (...) {
        // Clears the cell through the blank-text path, so that neither list keeps a formula whose
        // links were refused, then passes the exception on.
        PlacerFormule(idf, ligne, std::string());
        throw;
    }
    NoteSuite(idf, ligne);
}

// Remembers where the row was placed so that the next one can extend the same range. Sure stays
// false until ProlongeSuite has checked this range in full.
void TCollectionPositionFormule::NoteSuite(const std::string& idf, int32_t ligne) {
    FSuite.Item = nullptr;
    FSuite.Sure = false;
    int item = -1, plage = -1;
    if (!RechercheCase(idf, ligne, item, plage)) return;
    FSuite.Item = Position(item);
    FSuite.Index = item;
    FSuite.Plage = plage;
    FSuite.Ligne = ligne;
}

bool TCollectionPositionFormule::ProlongeSuite(const std::string& idf, int32_t ligne, const std::string& formule) {
    // Up to the bound no row can close a cycle; past it each row is checked.
    if (ProlongeVite(idf, ligne, formule)) return true;
    // When a note is pending, the calculation order is told where its range now ends before the
    // checks below consult it.
    if (FSuite.ANoter) {
        FSuite.ANoter = false;
        FOrdreCalcul.Prolonge(*FSuite.Ordre, FSuite.Ordre->fin);
    }
    // Once a full check has succeeded, the next row needs just the same column, the same text and
    // the order's agreement.
    if (FSuite.Sure && int64_t{FSuite.Ligne} + 1 == ligne && idf == FSuite.Idf && formule == FSuite.Formule) {
        if (FOrdreCalcul.ProlongeSiSure(*FSuite.Ordre, ligne)) {
            FSuite.Fin->IndexFin = ligne;
            FSuite.Ligne = ligne;
            FSuite.Limite = FOrdreCalcul.LimiteSure(*FSuite.Ordre);
            return true;
        }
    }
    FSuite.Sure = false;
    const TSuite& s = FSuite;
    // FSuite may describe a placement that has since moved, so the position is checked against the
    // count before the item there is compared with the remembered one.
    if (!s.Item || int64_t{s.Ligne} + 1 != ligne || s.Index >= Count() || Position(s.Index) != s.Item)
        return false;
    TPositionFormuleItem* p = Position(s.Index);
    TCollectionDebutFin& l = p->ListeDebutFin;
    // The range must still end at the remembered row, and the text must match the last formula
    // used exactly, case included.
    if (s.Plage >= l.Count() || l.DebutFin(s.Plage)->IndexFin != s.Ligne || p->IDFCourbe != idf ||
        p->IndexFormule < 0 || static_cast<size_t>(p->IndexFormule) != FDerniereFormule ||
        FDerniereFormule >= ListeFormule.size() || ListeFormule[FDerniereFormule] != formule ||
        textexml::Trim(formule).empty())
        return false;
    // A range ending just above this one would be joined to it.
    const int32_t debut = l.DebutFin(s.Plage)->IndexDebut;
    for (int k = 0; k < l.Count(); ++k)
        if (int64_t{l.DebutFin(k)->IndexFin} + 1 == debut) return false;
    // Without known links the row is refused here and has to go through an ordinary placement,
    // which registers the formula.
    const std::string* liens = FOrdreCalcul.ManagerDesMoteurDeCalCul().LiensConnus(formule);
    if (!liens) return false;
    // The calculation order holds nothing at or below the row, so neither does any placement.
    TPlageFormule* plage = FOrdreCalcul.PlageAProlonger(idf, ligne, *liens, formule);
    if (!plage) return false;
    // The placement and the calculation order are extended together, after the last test that can
    // refuse the row.
    l.DebutFin(s.Plage)->IndexFin = ligne;
    FOrdreCalcul.Prolonge(*plage, ligne);
    // Records the state for the short path: after row 10 is accepted here, row 11 with the same
    // text skips the full check.
    FSuite.Ligne = ligne;
    FSuite.Sure = true;
    FSuite.Idf = idf;
    FSuite.Formule = formule;
    FSuite.Ordre = plage;
    FSuite.Fin = l.DebutFin(s.Plage);
    FSuite.Limite = FOrdreCalcul.LimiteSure(*plage);
    return true;
}

// Clears the rows from the column's placements without touching the calculation order.
void TCollectionPositionFormule::RetirePlage(const std::string& idf, int32_t debut, int32_t fin) {
    OublieSuite();
    for (int i = Count() - 1; i >= 0; --i) {
        TPositionFormuleItem* p = Position(i);
        if (p->IDFCourbe != idf) continue;
        TCollectionDebutFin& l = p->ListeDebutFin;
        // Backwards, because Delete shifts what follows and the leftover pieces are added at the
        // end. Clearing 3..5 from 0..9 leaves 0..2 and 6..9, which need no second look.
        for (int k = l.Count() - 1; k >= 0; --k) {
            const int32_t d = l.DebutFin(k)->IndexDebut, f = l.DebutFin(k)->IndexFin;
            if (f < debut || d > fin) continue;
            l.Delete(k);
            if (d < debut) l.Ajoute(d, debut - 1);
            if (f > fin) l.Ajoute(fin + 1, f);
        }
        if (l.Count() == 0) {
            Delete(i);
            OublieItems();
        }
    }
}

void TCollectionPositionFormule::PlacerPlage(const std::string& idf, int32_t debut, int32_t fin,
                                             const std::string& formule) {
    OublieSuite();
    // An empty range changes no formula.
    if (fin < debut) return;
    if (textexml::Trim(formule).empty()) {
        RetirePlage(idf, debut, fin);
        FOrdreCalcul.EffacePlage(idf, debut, fin);
        return;
    }
    TManagerDesMoteurDeCalCul& moteurs = FOrdreCalcul.ManagerDesMoteurDeCalCul();
    // The first row registers the formula (and raises its compilation error) as a single placement.
    if (debut == fin || !moteurs.RetrouveMoteur(formule) || debut < 0 || fin > TManagerOrdreCalcul::kLigneMax) {
        // For a formula not yet known, rows 5..20 are handled as row 5 alone, then 6..20 as a
        // range.
        PlacerFormule(idf, debut, formule);
        if (debut == fin) return;
        ++debut;
    }
    const std::string& liste = moteurs.Liens(formule);
    if (!FOrdreCalcul.PlageSure(idf, debut, fin, liste)) {
        // Each row goes through its own placement and link check here. Rows placed before an
        // exception stay placed. The 64-bit counter can pass the largest int32_t without overflow.
        for (int64_t ligne = debut; ligne <= fin; ++ligne)
            PlacerFormule(idf, static_cast<int32_t>(ligne), formule);
        return;
    }
    const int32_t index = IndexFormuleAjoute(formule);
    // As for a single cell, the old placements are cleared before the formula's own is looked up,
    // since positions may shift.
    RetirePlage(idf, debut, fin);
    const int item = RechercheFormule(idf, index);
    if (item >= 0) {
        TCollectionDebutFin& l = Position(item)->ListeDebutFin;
        l.Ajoute(debut, fin);
        // Ajoute puts the new range last, so that is the one to join with its neighbours.
        l.TasseLeGroupe(l.Count() - 1);
    } else {
        auto* p = static_cast<TPositionFormuleItem*>(Add());
        OublieItems();
        p->IDFCourbe = idf;
        p->IndexFormule = index;
        p->ListeDebutFin.Ajoute(debut, fin);
    }
    // The links are registered once for the whole range, not row by row.
    FOrdreCalcul.AjouteLiaisonPlage(idf, debut, fin, liste, formule);
}

void TCollectionPositionFormule::AppliqueMontee() {
    TPlageFormule* p = FMontee.Plage;
    // Cleared before the call, so the pending climb is not applied twice even if Abaisse throws. A
    // climb must be pending, as the pointer is used without a test.
    FMontee.Plage = nullptr;
    FOrdreCalcul.Abaisse(*p, FMontee.Debut);
}

// Finds how far up a fill ending at ligne can extend the range that starts just below it. The
// result is the smallest row number that can be taken, or ligne + 1 when the shortcut does not
// apply; fin and plage are set only on success.
int32_t TCollectionPositionFormule::BasMontee(const std::string& idf, int32_t debut, int32_t ligne,
                                              const std::string& formule, TDebutFinItem*& fin,
                                              TPlageFormule*& plage) {
    const int32_t haut = ligne + 1;
    int item = -1, k = -1;
    if (ligne < debut || textexml::Trim(formule).empty() || !RechercheCase(idf, haut, item, k)) return haut;
    TDebutFinItem* d = Position(item)->ListeDebutFin.DebutFin(k);
    TPlageFormule* p = FOrdreCalcul.PlageCommencant(idf, haut);
    // Both lists must have a range starting exactly at this row, and the order's range must hold
    // the same text.
    if (d->IndexDebut != haut || !p || !p->formule || *p->formule != formule) return haut;
    // Above every placement of the column under the row, in both lists.
    int64_t bas = debut;
    for (int i : ItemsDe(idf)) {
        const TCollectionDebutFin& l = Position(i)->ListeDebutFin;
        for (int j = 0; j < l.Count(); ++j)
            if (l.DebutFin(j)->IndexDebut <= ligne) bas = std::max<int64_t>(bas, int64_t{l.DebutFin(j)->IndexFin} + 1);
    }
    const TPlageFormule* avant = FOrdreCalcul.PlagePrecedente(*p);
    if (avant) bas = std::max<int64_t>(bas, int64_t{avant->fin} + 1);
    // A row left free just above a range of the same formula: that row joins them, placed alone.
    if (bas > 0 && bas <= ligne) {
        // With 10..20 below and 0..4 above, a climb from row 9 could reach row 5. If 0..4 belongs
        // to the same placement, the climb stops at 6, and row 5 is left to join the two ranges.
        int i2 = -1, k2 = -1;
        if ((RechercheCase(idf, static_cast<int32_t>(bas - 1), i2, k2) && i2 == item) ||
            (avant && int64_t{avant->fin} + 1 == bas && avant->formule == p->formule && avant->liens == p->liens))
            ++bas;
    }
    if (bas > ligne || !FOrdreCalcul.MonteeSure(*p, static_cast<int32_t>(bas))) return haut;
    fin = d;
    plage = p;
    return static_cast<int32_t>(bas);
}

// Walks from r towards debut and returns the first row whose text differs from formule. A result
// below debut means that no row needs a change.
int64_t TCollectionPositionFormule::LigneAChanger(const std::string& idf, int32_t debut, int64_t r,
                                                  const std::string& formule) const {
    while (r >= debut) {
        const int32_t ligne = static_cast<int32_t>(r);
        int item = -1, k = -1;
        if (RechercheCase(idf, ligne, item, k)) {
            const TPositionFormuleItem* p = Position(item);
            const int32_t f = p->IndexFormule;
            const std::string* texte =
                f >= 0 && static_cast<size_t>(f) < ListeFormule.size() ? &ListeFormule[static_cast<size_t>(f)] : nullptr;
            // A placement with an index out of range counts as holding an empty text. If rows 4..9
            // already hold the wanted text, the walk jumps from 9 to 3.
            if (texte ? *texte != formule : !formule.empty()) return r;
            // Every row of the range holds the same text.
            r = int64_t{p->ListeDebutFin.DebutFin(k)->IndexDebut} - 1;
            continue;
        }
        // The row has no placement, so it already matches a blank text but differs from any other.
        if (!formule.empty()) return r;
        // Down to the highest row above that holds something.
        int64_t haut = int64_t{debut} - 1;
        // With ranges 2..3 and 6..7, a walk at row 12 jumps to 7. When nothing lies above, it
        // falls to debut - 1 and the loop ends.
        for (int i : ItemsDe(idf)) {
            const TCollectionDebutFin& l = Position(i)->ListeDebutFin;
            for (int j = 0; j < l.Count(); ++j)
                if (l.DebutFin(j)->IndexFin < ligne) haut = std::max<int64_t>(haut, l.DebutFin(j)->IndexFin);
        }
        r = haut;
    }
    return r;
}

// Builds a readable listing: the formula texts first, then each placement with its column, its
// text and the two inclusive bounds of its ranges.
std::string TCollectionPositionFormule::Extraction() const {
    std::string r = "------   Formule   ------\r\n";
    for (const auto& f : ListeFormule)
        r += "   " + f + "\r\n";
    r += "\r\n----------------\r\n\r\n";
    for (int i = 0; i < Count(); ++i) {
        const TPositionFormuleItem* p = Position(i);
        r += "------  " + p->IDFCourbe + "  ------\r\n";
        r += "        " + TexteFormule(*p) + "\r\n";
        for (int k = 0; k < p->ListeDebutFin.Count(); ++k) {
            r += "            De :" + std::to_string(p->ListeDebutFin.DebutFin(k)->IndexDebut) + "\r\n";
            r += "            A  :" + std::to_string(p->ListeDebutFin.DebutFin(k)->IndexFin) + "\r\n";
        }
    }
    return r;
}

namespace {
// Formula cells a loaded spreadsheet may hold: more can only come from a damaged file.
constexpr int64_t kCellulesChargeesMax = 20'000'000;

[[noreturn]] void BlocEndommage() {
    throw std::runtime_error(
        i18n::_("Les formules du tableur sont endommagées : elles ne peuvent pas être lues"));
}
} // namespace

// Rebuilds the calculation order from the placements alone. A damaged block throws in the first
// pass, which leaves the order empty rather than partly filled.
void TCollectionPositionFormule::EnregistreTout() {
    // FSuite points to a range of the calculation order, so it is dropped before that order is
    // emptied.
    OublieSuite();
    FOrdreCalcul.Clear();
    OublieItems();
    // Checked whole before anything is registered.
    int64_t total = 0;
    for (int i = 0; i < Count(); ++i) {
        const TPositionFormuleItem* p = Position(i);
        if (p->IndexFormule < 0 || static_cast<size_t>(p->IndexFormule) >= ListeFormule.size())
            BlocEndommage();
        for (int k = 0; k < p->ListeDebutFin.Count(); ++k) {
            const TDebutFinItem* d = p->ListeDebutFin.DebutFin(k);
            if (d->IndexDebut < 0 || d->IndexFin > TManagerOrdreCalcul::kLigneMax ||
                d->IndexFin < d->IndexDebut)
                BlocEndommage();
            // Both bounds count, so 0..9 adds 10. The sum is in 64 bits and tested after each
            // range, so it stops long before it could overflow.
            total += int64_t{d->IndexFin} - d->IndexDebut + 1;
            if (total > kCellulesChargeesMax) BlocEndommage();
        }
    }
    TManagerDesMoteurDeCalCul& moteurs = FOrdreCalcul.ManagerDesMoteurDeCalCul();
    for (int i = 0; i < Count(); ++i) {
        const TPositionFormuleItem* p = Position(i);
        const std::string formule = TexteFormule(*p);
        try {
            moteurs.Ajoute(formule);
        } catch (const EArretUtilisateur&) {
            // EArretUtilisateur ends the whole rebuild. Other exceptions are dropped, so a formula
            // that the engines refuse does not keep the remaining placements from being
            // registered.
            throw;
        } catch (...) {
        }
        const std::string& liste = moteurs.Liens(formule);
        for (int k = 0; k < p->ListeDebutFin.Count(); ++k) {
            const TDebutFinItem* d = p->ListeDebutFin.DebutFin(k);
            // Links are registered by range, so a long column costs one call for each range rather
            // than one for each row.
            FOrdreCalcul.AjouteLiaisonPlage(p->IDFCourbe, d->IndexDebut, d->IndexFin, liste, formule);
        }
    }
}

// ---- published properties

const TClasseInfo& TDebutFinItem::StaticClassInfo() {
    using P = TProp<TDebutFinItem>;
    // Items carry a maker, so they can be created from their class description alone.
    static const TClasseInfo info("TDebutFinItem", &TCollectionItem::StaticClassInfo(),
                                  FabriqueDe<TDebutFinItem>,
                                  {P::Entier("IndexDebut", &TDebutFinItem::IndexDebut),
                                   P::Entier("IndexFin", &TDebutFinItem::IndexFin)});
    return info;
}

const TClasseInfo& TCollectionDebutFin::StaticClassInfo() {
    // No maker is given: the list is a member of TPositionFormuleItem and is built along with it.
    static const TClasseInfo info("TCollectionDebutFin", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

const TClasseInfo& TPositionFormuleItem::StaticClassInfo() {
    using P = TProp<TPositionFormuleItem>;
    // IndexFormule is saved as a bare position, so it has meaning only beside a ListeFormule in
    // the same order.
    static const TClasseInfo info(
        "TPositionFormuleItem", &TCollectionItem::StaticClassInfo(), FabriqueDe<TPositionFormuleItem>,
        {P::ChaineLarge("IDFCourbe", &TPositionFormuleItem::IDFCourbe),
         P::Entier("IndexFormule", &TPositionFormuleItem::IndexFormule),
         P::Objet("ListeDebutFin", "TCollectionDebutFin", &TPositionFormuleItem::ListeDebutFin)});
    return info;
}

const TClasseInfo& TCollectionPositionFormule::StaticClassInfo() {
    static const TClasseInfo info("TCollectionPositionFormule", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

namespace {
// Runs during static initialisation; StaticClassInfo builds its description on first use, so it is
// ready even this early.
const TEnregistreClasse enregistreDebutFin(TDebutFinItem::StaticClassInfo());
const TEnregistreClasse enregistrePosition(TPositionFormuleItem::StaticClassInfo());
} // namespace
