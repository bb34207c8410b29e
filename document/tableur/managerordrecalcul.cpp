/*
 * Maintains the dependency graph of the spreadsheet and recomputes the cells that are out of date.
 * Formulas are held as ranges of consecutive rows sharing one text and one reference list, both
 * compared by address, and a column knows the ranges that read it. Placing a formula first looks
 * for a cycle, then cuts, joins or moves ranges while keeping those reader lists in step. An edit
 * marks rows out of date and follows the readers; the computing pass then evaluates long runs
 * whose inputs are ready and finishes the rest cell by cell. Ranges, links and shortcuts hold raw
 * pointers, so the objects they point to must keep their addresses.
 */
#include "document/tableur/managerordrecalcul.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "document/base/outils.h"
#include "document/tableur/outilstableur.h"
#include "shared/safearray.h"

#include <algorithm>
#include <stdexcept>

namespace {

using TPosition = TContexteCalcul::TPosition;

// A formula that reads nothing (kept by a cell whose references were refused).
const TLiens kAucunLien;
// The rows of a column a marking did not reach.
const TIntervalles kHorsPortee;

// A parsed reference that is not tied to a column yet, so that a whole list can be read before
// Courbe adds columns for it.
struct TReference {
    std::string idf;
    bool absolue = false;
    int32_t nombre = 0;
};

// "X" or "Y", the curve's identifier up to its "}", one letter, a signed integer.
TReference LitReference(const std::string& ligne) {
    TReference r;
    const size_t fin = ligne.find('}');
    if (fin == std::string::npos) {
        r.idf = ligne;
        r.nombre = tableur::EntierStrict("");
        return r;
    }
    r.idf = ligne.substr(0, fin + 1);
    // Only an "A" right after the brace makes the row absolute; another letter leaves it relative.
    // With "A5" after the brace the reference reads row 5, and with "R-1" it reads the row above
    // the cell.
    r.absolue = fin + 1 < ligne.size() && ligne[fin + 1] == 'A';
    // A line that stops at the brace has fin + 2 one past its size, where substr would throw
    // out_of_range; the empty text goes to EntierStrict instead.
    r.nombre = tableur::EntierStrict(fin + 2 <= ligne.size() ? std::string_view(ligne).substr(fin + 2) : "");
    return r;
}

void VerifieLigne(int64_t ligne) {
    if (ligne < 0 || ligne > TManagerOrdreCalcul::kLigneMax) {
        std::string m = i18n::_("La ligne %d est hors du tableur");
        // A translation of this message must keep "%d": without it find returns npos and replace
        // throws out_of_range in place of the intended error.
        m.replace(m.find("%d"), 2, std::to_string(ligne));
        throw std::runtime_error(m);
    }
}

[[noreturn]] void ReferenceCirculaire() {
    throw std::runtime_error(i18n::_("Référence circulaire"));
}

bool LigneValide(int64_t ligne) {
    return ligne >= 0 && ligne <= TManagerOrdreCalcul::kLigneMax;
}

// The row the reference reads from the cell's row (may be outside the sheet).
int64_t LigneLue(const TLien& l, int32_t ligne) {
    // The sum is made in 64 bits so that it cannot overflow. Row 0 with offset -1 gives -1, which
    // callers have to test or clamp before using it as a row.
    return l.absolue ? int64_t{l.nombre} : int64_t{ligne} + l.nombre;
}

} // namespace

// ---- intervals

int32_t TIntervalles::Premier(int32_t a, int32_t b) const {
    // Returns the first row of a..b held by the intervals, or -1. With 2..5 and 9..12 held, asking
    // 4..20 gives 4, asking 6..20 gives 9 and asking 6..8 gives -1.
    if (a > b) return -1;
    // The intervals are disjoint and sorted by start, so only the one just before the first start
    // beyond a can contain a.
    auto it = fI.upper_bound(a);
    if (it != fI.begin() && std::prev(it)->second >= a) return a;
    return it != fI.end() && it->first <= b ? it->first : -1;
}

// Merges a..b with the intervals it overlaps or touches, so that those held stay disjoint with a
// gap between them. The optional list receives the rows that were absent until now. With 2..4 and
// 8..9 held, adding 3..10 leaves the single interval 2..10 and reports 5..7 and 10..10.
void TIntervalles::Ajoute(int32_t a, int32_t b, std::vector<TPaire>* nouvelles) {
    if (a > b) return;
    auto it = fI.upper_bound(a);
    // The extra 1 also picks up an interval ending right before a, which must be joined though it
    // shares no row.
    if (it != fI.begin() && int64_t{std::prev(it)->second} + 1 >= a) --it;
    int32_t debut = a, fin = b;
    int64_t libre = a;
    while (it != fI.end() && int64_t{it->first} <= int64_t{b} + 1) {
        if (nouvelles && it->first > libre && libre <= b)
            nouvelles->emplace_back(static_cast<int32_t>(libre), std::min(b, it->first - 1));
        // libre is the first row of a..b not yet known to be held; the gap between it and the next
        // interval is what gets reported. It is 64-bit because it can go one past the largest end.
        libre = std::max<int64_t>(libre, int64_t{it->second} + 1);
        debut = std::min(debut, it->first);
        fin = std::max(fin, it->second);
        it = fI.erase(it);
    }
    if (nouvelles && libre <= b) nouvelles->emplace_back(static_cast<int32_t>(libre), b);
    fI.emplace_hint(it, debut, fin);
}

// Takes a..b out, keeping what sticks out on either side: removing 4..6 from 2..9 leaves 2..3 and
// 7..9.
void TIntervalles::Retire(int32_t a, int32_t b) {
    if (a > b) return;
    auto it = fI.upper_bound(a);
    if (it != fI.begin() && std::prev(it)->second >= a) --it;
    while (it != fI.end() && it->first <= b) {
        const int32_t debut = it->first, fin = it->second;
        it = fI.erase(it);
        if (debut < a) fI.emplace_hint(it, debut, a - 1);
        // A remainder below b proves this was the last interval concerned, since those after it
        // start further down.
        if (fin > b) {
            fI.emplace_hint(it, b + 1, fin);
            break;
        }
    }
}

// ---- columns

TCelluleOrdreCalcul* TCourbeOrdreCalcul::CelluleExistante(int32_t numero) {
    // Views are created on first request and owned by fVues, so a second request for the row gives
    // the same object.
    if (!LigneValide(numero)) return nullptr;
    auto it = fVues.find(numero);
    if (it == fVues.end()) it = fVues.emplace(numero, std::make_unique<TCelluleOrdreCalcul>(this, numero)).first;
    // The flag is a copy taken at each request; fPerimees remains the reference for what is out of
    // date.
    it->second->fVerifieSiCalculOK = !fPerimees.Contient(numero);
    return it->second.get();
}

TCelluleOrdreCalcul& TCourbeOrdreCalcul::Cellule(int32_t numero) {
    // The check comes first because CelluleExistante answers null for an invalid row, and its
    // result is dereferenced below.
    VerifieLigne(numero);
    NoteLigne(numero);
    return *CelluleExistante(numero);
}

// Ranges of a column do not overlap and are keyed by their first row. The last one starting at or
// above the row is therefore the only candidate, and its end decides.
const TPlageFormule* TCourbeOrdreCalcul::PlageDe(int32_t ligne) const {
    auto it = fPlages.upper_bound(ligne);
    if (it == fPlages.begin()) return nullptr;
    --it;
    return it->second.fin >= ligne ? &it->second : nullptr;
}

TPlageFormule* TCourbeOrdreCalcul::PlageModifiable(int32_t ligne) {
    // The cast only restores access that this non-const method already has to the column's own
    // map.
    return const_cast<TPlageFormule*>(PlageDe(ligne));
}

// ---- computing pass

IMoteurCalcul* TContexteCalcul::Moteur(const std::string* formule) {
    if (!formule) return nullptr;
    // The key is the address of the interned text, which avoids hashing the characters for each
    // run. A missing engine is remembered as null too, so the text is looked up once per context.
    auto it = FMoteursTrouves.find(formule);
    if (it != FMoteursTrouves.end()) return it->second;
    IMoteurCalcul* m = FMoteurs.RetrouveMoteur(*formule);
    FMoteursTrouves.emplace(formule, m);
    return m;
}

bool TContexteCalcul::EnErreur(const std::string* formule) {
    if (!formule) return false;
    // The answer is fixed at the first request: an error noted later under this text is not seen
    // by the same context.
    auto it = FErreursTrouvees.find(formule);
    if (it == FErreursTrouvees.end()) it = FErreursTrouvees.emplace(formule, !FMoteurs.Erreur(*formule).empty()).first;
    return it->second;
}

const TContexteCalcul::TDestinations& TContexteCalcul::Destinations(const TCourbeOrdreCalcul* colonne) {
    // The curve is resolved once per context, and a failed search is remembered as well, with
    // Trouvee left false.
    auto it = FDestinations.find(colonne);
    if (it != FDestinations.end()) return it->second;
    TDestinations d;
    const std::string& idf = colonne->idf;
    ComPtr<ICourbe2D> courbe;
    // An identifier is a letter followed by a GUID, so at least two characters are needed before
    // idf[0] and substr(1) are used.
    if (FCourbes && idf.size() > 1) {
        TGUID g{};
        bool lu = true;
        try {
            g = melvane::StringToGuidStrict(std::string_view(idf).substr(1));
        } catch (...) {
            // An unreadable GUID is handled like a curve that does not exist, whereas a failing
            // call on the curves raises.
            lu = false;
        }
        if (lu) OleCheck(FCourbes->RechercherCourbeParIDF(g, courbe.Put()));
    }
    if (courbe) {
        d.Trouvee = true;
        if (idf[0] == 'X' || idf[0] == 'x') {
            OleCheck(courbe->Get_X(d.Destination.Put()));
        } else {
            // A column that is not an X column writes ordinates and also gets the abscissas of the
            // same curve; an X column has no second destination.
            OleCheck(courbe->Get_Y(d.Destination.Put()));
            OleCheck(courbe->Get_X(d.DestinationX.Put()));
        }
    }
    return FDestinations.emplace(colonne, std::move(d)).first->second;
}

// ---- calculation order: columns, texts and references

TCourbeOrdreCalcul& TManagerOrdreCalcul::Courbe(const std::string& idf) {
    if (FDerniereCourbe && FDerniereCourbe->idf == idf) return *FDerniereCourbe;
    if (TCourbeOrdreCalcul* c = CourbeExistante(idf)) return *(FDerniereCourbe = c);
    // Columns are held by unique_ptr so that their addresses survive the growth of the vector:
    // links, ranges and the last-column shortcut point straight at them.
    FCourbes.push_back(std::make_unique<TCourbeOrdreCalcul>(idf, this));
    FlisteidfCourbe.push_back(idf);
    FIndexCourbe.emplace(idf, FCourbes.size() - 1);
    return *FCourbes.back();
}

TCourbeOrdreCalcul* TManagerOrdreCalcul::CourbeExistante(const std::string& idf) const {
    // Runs of rows ask for the same column again and again: its text, byte for byte, is enough.
    if (FDerniereCourbe && FDerniereCourbe->idf == idf) return FDerniereCourbe;
    auto it = FIndexCourbe.find(std::string_view(idf));
    if (it == FIndexCourbe.end()) return nullptr;
    return FDerniereCourbe = FCourbes[it->second].get();
}

// Returns the address of the single stored copy of a text, or null for an empty one. Ranges
// compare these addresses instead of characters, so stored texts must neither move nor disappear
// while a range uses them.
const std::string* TManagerOrdreCalcul::Interne(const std::string& formule) {
    if (formule.empty()) return nullptr;
    if (FDerniereFormule && *FDerniereFormule == formule) return FDerniereFormule;
    return FDerniereFormule = &*FFormules.insert(formule).first;
}

const TLiens& TManagerOrdreCalcul::LiensLus(const std::string& liste) {
    // The same list text gives back the same TLiens object, and Place relies on that address to
    // tell whether two ranges read alike.
    if (FDernierTexteLu && *FDernierTexteLu == liste) return *FDerniersLiens;
    auto it = FLiensLus.find(liste);
    if (it == FLiensLus.end()) {
        // The whole list is parsed before the first call to Courbe, so a line on which
        // EntierStrict throws leaves no new column behind.
        std::vector<TReference> refs;
        for (const std::string& ligne : tableur::Lignes(liste))
            if (!ligne.empty()) refs.push_back(LitReference(ligne));
        TLiens liens;
        for (const TReference& r : refs)
            liens.push_back({&Courbe(r.idf), r.absolue, r.nombre});
        it = FLiensLus.emplace(liste, std::move(liens)).first;
    }
    // The address of the stored key is remembered and not the argument, which may be gone at the
    // next call.
    FDernierTexteLu = &it->first;
    FDerniersLiens = &it->second;
    return it->second;
}

std::string TManagerOrdreCalcul::FournirIDFDispo(int32_t Index) const {
    return Index >= 0 && Index < NbCourbes() ? FlisteidfCourbe[static_cast<size_t>(Index)] : std::string();
}

void TManagerOrdreCalcul::Clear() {
    // These shortcuts point into the containers emptied below and are dereferenced by the next
    // lookup, so they have to be reset with them.
    FDernierTexteLu = nullptr;
    FDerniersLiens = nullptr;
    FDerniereCourbe = nullptr;
    FDerniereFormule = nullptr;
    FLiensLus.clear();
    FCourbes.clear();
    FlisteidfCourbe.clear();
    FIndexCourbe.clear();
    FFormules.clear();
    FManagerDesMoteurDeCalCul.Clear();
}

// ---- ranges

void TManagerOrdreCalcul::Inscrit(TPlageFormule& p) {
    // Registers the address of the range with each column it reads, once per column however many
    // references lead there. Marking, cycle detection and Consequences find readers through these
    // lists. Remembering the last column merely spares a search when references to it follow one
    // another.
    const TCourbeOrdreCalcul* derniere = nullptr;
    for (const TLien& l : *p.liens) {
        if (l.colonne == derniere) continue;
        derniere = l.colonne;
        auto& lecteurs = l.colonne->fLecteurs;
        if (std::find(lecteurs.begin(), lecteurs.end(), &p) == lecteurs.end()) lecteurs.push_back(&p);
    }
}

void TManagerOrdreCalcul::Desinscrit(TPlageFormule& p) {
    for (const TLien& l : *p.liens) {
        auto& lecteurs = l.colonne->fLecteurs;
        // The range may be absent: a second reference to the same column comes after the first one
        // removed it, and NouvellePlage calls this after a registration that stopped halfway.
        auto it = std::find(lecteurs.begin(), lecteurs.end(), &p);
        if (it != lecteurs.end()) lecteurs.erase(it);
    }
}

TPlageFormule& TManagerOrdreCalcul::NouvellePlage(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b,
                                                  const std::string* formule, const TLiens* liens) {
    // No range may already start at a, because emplace would keep the old one and the new contents
    // would be lost. Callers free or cut the rows beforehand.
    auto [it, ok] = colonne.fPlages.emplace(a, TPlageFormule{&colonne, a, b, formule, liens});
    TPlageFormule& p = it->second;
    // If a reader list cannot grow, the range is withdrawn from the lists it had reached and from
    // the map, so no list keeps the address of a range that is gone.
    try {
        Inscrit(p);
    } catch (...) {
        Desinscrit(p);
        colonne.fPlages.erase(it);
        throw;
    }
    return p;
}

void TManagerOrdreCalcul::OtePlage(TCourbeOrdreCalcul::TPlages::iterator it) {
    // Unregistering comes before the erase, since the reader lists hold the address of the element
    // about to be destroyed.
    Desinscrit(it->second);
    it->second.colonne->fPlages.erase(it);
}

void TManagerOrdreCalcul::Redebute(TCourbeOrdreCalcul& colonne, TCourbeOrdreCalcul::TPlages::iterator it,
                                   int32_t debut) {
    // Moving the map node changes the key without moving the range itself, so the addresses in the
    // reader lists stay valid and nothing has to be registered again. No other range may start at
    // debut: insert would then refuse the node, and the range would be destroyed with its handle.
    auto noeud = colonne.fPlages.extract(it);
    noeud.key() = debut;
    noeud.mapped().debut = debut;
    colonne.fPlages.insert(std::move(noeud));
}

// Frees the rows a..b of formulas, cutting the ranges that cross the edges. Removing 3..5 from a
// range 0..9 leaves 0..2 in the original object and creates 6..9 with the same text and links.
void TManagerOrdreCalcul::Retire(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b) {
    auto& plages = colonne.fPlages;
    auto it = plages.upper_bound(a);
    if (it != plages.begin() && std::prev(it)->second.fin >= a) --it;
    while (it != plages.end() && it->first <= b) {
        TPlageFormule& p = it->second;
        // The successor is taken now because OtePlage invalidates the current iterator.
        auto suivante = std::next(it);
        if (p.debut < a && p.fin > b) {
            const int32_t fin = p.fin;
            p.fin = a - 1;
            NouvellePlage(colonne, b + 1, fin, p.formule, p.liens);
            return;
        }
        if (p.debut < a) {
            p.fin = a - 1;
        } else if (p.fin > b) {
            // Only the rows after b survive. Ranges beyond this one start further down, so the
            // walk can end here.
            Redebute(colonne, it, b + 1);
            return;
        } else {
            OtePlage(it);
        }
        it = suivante;
    }
}

// Puts one formula on a..b and joins it with touching ranges of the same text and links, which
// keeps a column filled row by row in a single range. With alike ranges on 0..4 and 6..9, placing
// row 5 leaves one range 0..9.
void TManagerOrdreCalcul::Place(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, const std::string* formule,
                                const TLiens* liens) {
    Retire(colonne, a, b);
    auto& plages = colonne.fPlages;
    auto droite = plages.find(b + 1);
    const bool joint =
        droite != plages.end() && droite->second.formule == formule && droite->second.liens == liens;
    auto apres = plages.upper_bound(a);
    TPlageFormule* gauche = nullptr;
    if (apres != plages.begin()) {
        TPlageFormule& p = std::prev(apres)->second;
        // Touching is not enough: the text and the links must be the same objects, as cells of one
        // range are evaluated by one engine and share one list of references.
        if (int64_t{p.fin} + 1 == a && p.formule == formule && p.liens == liens) gauche = &p;
    }
    if (gauche) {
        // The end of the right-hand range is read before that range is destroyed on the next line.
        gauche->fin = joint ? droite->second.fin : b;
        if (joint) OtePlage(droite);
        NoteLignes(*gauche);
    } else if (joint) {
        Redebute(colonne, droite, a);
        NoteLignes(*colonne.PlageDe(a));
    } else {
        NoteLignes(NouvellePlage(colonne, a, b, formule, liens));
    }
}

// Ranges are taken out in descending order when moving down, ascending when moving up, so that no
// start meets another.
void TManagerOrdreCalcul::Decale(TCourbeOrdreCalcul& colonne, int32_t depuis, int32_t decalage) {
    auto& plages = colonne.fPlages;
    // The starts are collected first, because Redebute changes the keys of the map being walked. A
    // range that starts before depuis is not moved even if it crosses it, so callers cut it
    // beforehand.
    std::vector<int32_t> debuts;
    for (auto it = plages.lower_bound(depuis); it != plages.end(); ++it)
        debuts.push_back(it->first);
    if (decalage > 0) std::reverse(debuts.begin(), debuts.end());
    for (int32_t d : debuts) {
        auto it = plages.find(d);
        it->second.fin += decalage;
        Redebute(colonne, it, d + decalage);
        NoteLignes(*colonne.PlageDe(d + decalage));
    }
}

// ---- placing formulas

bool TManagerOrdreCalcul::PlageSure(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, const TLiens& liens) const {
    // A quick test that is sufficient but not necessary: true means the formula cannot close a
    // cycle, false only means that CycleVers has to decide. A range 5..9 reading the row above
    // passes if nobody reads those rows. If a range 0..3 of the column reads two rows down, it
    // reads 2..5, meets row 5 and the answer is false.
    bool monte = false, descend = false;
    for (const TLien& l : liens) {
        if (l.colonne != &colonne) continue;
        if (l.absolue) {
            // A fixed row inside the range would be read by its own cell.
            if (l.nombre >= a && l.nombre <= b) return false;
        } else if (l.nombre == 0) {
            return false;
        } else {
            (l.nombre < 0 ? monte : descend) = true;
        }
    }
    // Offsets both ways could come back to the same cell.
    if (monte && descend && b > a) return false;
    // A cycle through the rows needs a cell already reading one of them.
    for (const TPlageFormule* p : colonne.fLecteurs)
        for (const TLien& l : *p->liens) {
            if (l.colonne != &colonne) continue;
            // bas and haut bound the rows read through this reference, from the first cell of the
            // reading range to its last.
            const int64_t bas = l.absolue ? l.nombre : int64_t{p->debut} + l.nombre;
            const int64_t haut = l.absolue ? l.nombre : int64_t{p->fin} + l.nombre;
            if (haut >= a && bas <= b) return false;
        }
    return true;
}

// Walks what the references read, and what that reads, by row intervals, until the cell is met.
bool TManagerOrdreCalcul::CycleVers(TCourbeOrdreCalcul& colonne, int32_t ligne, const TLiens& liens) const {
    struct TTache {
        TCourbeOrdreCalcul* c;
        int64_t a, b;
    };
    std::vector<TTache> pile;
    // Rows outside the sheet hold no cell, so what is pushed is clamped, and an interval wholly
    // outside disappears.
    auto pousse = [&](TCourbeOrdreCalcul* c, int64_t a, int64_t b) {
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, kLigneMax);
        if (a <= b) pile.push_back({c, a, b});
    };
    for (const TLien& l : liens) {
        const int64_t r = LigneLue(l, ligne);
        pousse(l.colonne, r, r);
    }
    // Rows already walked are kept per column, and only those new to Ajoute are expanded. This
    // ends the walk even if the graph already holds a cycle elsewhere.
    std::unordered_map<const TCourbeOrdreCalcul*, TIntervalles> vues;
    std::vector<TIntervalles::TPaire> nouvelles;
    while (!pile.empty()) {
        const TTache t = pile.back();
        pile.pop_back();
        nouvelles.clear();
        vues[t.c].Ajoute(static_cast<int32_t>(t.a), static_cast<int32_t>(t.b), &nouvelles);
        for (auto [x, y] : nouvelles) {
            if (t.c == &colonne && x <= ligne && ligne <= y) return true;
            auto& plages = t.c->fPlages;
            auto it = plages.upper_bound(x);
            if (it != plages.begin() && std::prev(it)->second.fin >= x) --it;
            for (; it != plages.end() && it->first <= y; ++it) {
                const TPlageFormule& p = it->second;
                const int32_t a = std::max(x, p.debut), b = std::min(y, p.fin);
                for (const TLien& l : *p.liens) {
                    if (l.absolue) {
                        pousse(l.colonne, l.nombre, l.nombre);
                        continue;
                    }
                    int64_t bas = int64_t{a} + l.nombre, haut = int64_t{b} + l.nombre;
                    // Reading its own column, a range wide enough reaches every row to its far end.
                    if (l.colonne == t.c && b - a + 1 >= std::abs(int64_t{l.nombre})) {
                        // A block at least as wide as the offset slides along the range without
                        // leaving gaps, so the whole stretch is taken in one step. For a range
                        // 0..99 reading the row above, rows 50..60 lead to -1..59, clamped to
                        // 0..59, instead of one more row at each turn.
                        if (l.nombre < 0)
                            bas = int64_t{p.debut} + l.nombre;
                        else
                            haut = int64_t{p.fin} + l.nombre;
                    }
                    pousse(l.colonne, bas, haut);
                }
            }
        }
    }
    return false;
}

void TManagerOrdreCalcul::AjouteLiaison(const std::string& aCourbe, int32_t aindex,
                                        const std::string& aListeliason, const std::string& aFormule) {
    // The row is checked before the list is read and before the target column can be created, so a
    // bad row changes nothing.
    VerifieLigne(aindex);
    const TLiens& liens = LiensLus(aListeliason);
    TCourbeOrdreCalcul& cible = Courbe(aCourbe);
    // The cells read are named before anything is refused.
    for (const TLien& l : liens)
        l.colonne->NoteLigne(LigneLue(l, aindex));
    cible.NoteLigne(aindex);
    // The graph walk runs only when the quick test cannot decide. The cell's former references do
    // not disturb it, since it stops as soon as it reaches the cell.
    if (!PlageSure(cible, aindex, aindex, liens) && CycleVers(cible, aindex, liens)) {
        // The cell keeps its formula text and loses its causes.
        if (const TPlageFormule* p = cible.PlageDe(aindex)) Place(cible, aindex, aindex, p->formule, &kAucunLien);
        ReferenceCirculaire();
    }
    Place(cible, aindex, aindex, Interne(aFormule), &liens);
}

void TManagerOrdreCalcul::AjouteLiaisonPlage(const std::string& aCourbe, int32_t debut, int32_t fin,
                                             const std::string& aListeliason, const std::string& aFormule) {
    if (fin < debut) return;
    VerifieLigne(debut);
    VerifieLigne(fin);
    const TLiens& liens = LiensLus(aListeliason);
    TCourbeOrdreCalcul& cible = Courbe(aCourbe);
    // When the block as a whole is not surely free of cycles, rows are placed one at a time with
    // the full check. A circular row raises out of the loop, with the rows before it already
    // placed.
    if (!PlageSure(cible, debut, fin, liens)) {
        for (int32_t ligne = debut; ligne <= fin; ++ligne)
            AjouteLiaison(aCourbe, ligne, aListeliason, aFormule);
        return;
    }
    Place(cible, debut, fin, Interne(aFormule), &liens);
}

// Reads the references of compiled formulas again and rebuilds the ranges whose list has changed.
// Changes are collected first and applied afterwards, because Place alters the maps being walked.
void TManagerOrdreCalcul::Relie() {
    struct TARelier {
        TCourbeOrdreCalcul* colonne;
        int32_t debut, fin;
        const std::string* formule;
        std::string liste;
    };
    std::vector<TARelier> aRelier;
    // Reading a list may name new columns: they hold no range yet.
    const size_t nombre = FCourbes.size();
    // An index is used because LiensLus can append columns and reallocate the vector; the column
    // objects themselves do not move.
    for (size_t i = 0; i < nombre; ++i) {
        TCourbeOrdreCalcul& colonne = *FCourbes[i];
        for (const auto& [debut, p] : colonne.fPlages) {
            // A formula that does not compile keeps what it read: its cells wait for nothing.
            if (!p.formule || !FManagerDesMoteurDeCalCul.Erreur(*p.formule).empty()) continue;
            const std::string* liste = FManagerDesMoteurDeCalCul.LiensConnus(*p.formule);
            if (!liste) continue;
            const TLiens* liens = nullptr;
            try {
                // A list that cannot be read leaves the range with its present links.
                liens = &LiensLus(*liste);
            } catch (const std::runtime_error&) {
                continue;
            }
            // Comparing addresses is enough, since LiensLus gives one object per list text.
            if (liens != p.liens) aRelier.push_back({&colonne, p.debut, p.fin, p.formule, *liste});
        }
    }
    // What they read before is dropped first, so that no cycle is seen through columns no longer read.
    for (const TARelier& r : aRelier)
        Place(*r.colonne, r.debut, r.fin, r.formule, &kAucunLien);
    for (const TARelier& r : aRelier) {
        const TLiens& liens = LiensLus(r.liste);
        if (PlageSure(*r.colonne, r.debut, r.fin, liens)) {
            Place(*r.colonne, r.debut, r.fin, r.formule, &liens);
            continue;
        }
        std::string erreur;
        // Rows go through the full check one by one, so that a circular row is refused alone and
        // the others are still linked. The last message met becomes the error of the text, which
        // then applies to all its cells.
        for (int32_t ligne = r.debut; ligne <= r.fin; ++ligne) {
            try {
                AjouteLiaison(r.colonne->idf, ligne, r.liste, *r.formule);
            } catch (const std::runtime_error& e) {
                erreur = e.what();
            }
        }
        if (!erreur.empty()) FManagerDesMoteurDeCalCul.NoteErreur(*r.formule, erreur);
    }
}

TPlageFormule* TManagerOrdreCalcul::PlageAProlonger(const std::string& aCourbe, int32_t ligne,
                                                    const std::string& aListeliason, const std::string& aFormule) {
    // Only the column and reference list last met: nothing is looked up or read here.
    if (!LigneValide(ligne) || !FDerniereCourbe || FDerniereCourbe->idf != aCourbe || !FDernierTexteLu ||
        *FDernierTexteLu != aListeliason)
        return nullptr;
    TCourbeOrdreCalcul& c = *FDerniereCourbe;
    if (c.fPlages.empty()) return nullptr;
    // Only the last range of the column is considered, which suits rows that arrive from top to
    // bottom. Null does not mean the formula is refused, just that this shortcut does not apply.
    TPlageFormule& p = c.fPlages.rbegin()->second;
    if (int64_t{p.fin} + 1 != ligne || p.liens != FDerniersLiens || !p.formule || *p.formule != aFormule)
        return nullptr;
    return PlageSure(c, ligne, ligne, *p.liens) ? &p : nullptr;
}

bool TManagerOrdreCalcul::ProlongeSiSure(TPlageFormule& plage, int32_t ligne) {
    // The row must directly follow the range and pass the cycle test; otherwise the range is left
    // as it was.
    if (!LigneValide(ligne) || int64_t{plage.fin} + 1 != ligne || !PlageSure(*plage.colonne, ligne, ligne, *plage.liens))
        return false;
    Prolonge(plage, ligne);
    return true;
}

int32_t TManagerOrdreCalcul::LimiteSure(const TPlageFormule& plage) const {
    // PlageSure on one row r = fin + 1: refused when a reference of the column's own cells reads r.
    // Every reader but the range keeps its rows; the range's own reading moves with its end.
    const TCourbeOrdreCalcul& colonne = *plage.colonne;
    // Gives in one go the last row the range can reach with the single-row test accepting each
    // step, or its present end if it cannot grow.
    const int32_t fin = plage.fin;
    int64_t limite = kLigneMax;
    // Takes the rows bas..haut as read and stops the limit just before the first of them past the
    // end. With fin at 10, rows 15..20 allow growth up to 14, rows 8..12 allow none, and rows that
    // end at 10 or before do not matter.
    auto bloque = [&](int64_t bas, int64_t haut) {
        if (haut > fin) limite = std::min(limite, std::max<int64_t>(bas, int64_t{fin} + 1) - 1);
    };
    for (const TLien& l : *plage.liens) {
        if (l.colonne != &colonne) continue;
        if (!l.absolue) {
            // With offset 0 a cell would read itself, and with a positive one the range reads
            // downwards into rows it would grow over, so no growth is granted.
            if (l.nombre >= 0) return fin;
            continue;
        }
        bloque(l.nombre, l.nombre);
    }
    for (const TPlageFormule* p : colonne.fLecteurs)
        for (const TLien& l : *p->liens) {
            if (l.colonne != &colonne) continue;
            if (l.absolue) {
                bloque(l.nombre, l.nombre);
            } else if (p != &plage) {
                bloque(int64_t{p->debut} + l.nombre, int64_t{p->fin} + l.nombre);
            } else if (l.nombre >= 0) {
                return fin;
            }
        }
    // The result is not below the present end, so a caller can compare it with fin directly.
    return static_cast<int32_t>(std::max<int64_t>(limite, fin));
}

bool TManagerOrdreCalcul::MonteeSure(const TPlageFormule& plage, int32_t debut) const {
    const TCourbeOrdreCalcul& colonne = *plage.colonne;
    // The new start must lie strictly above the present one. The tests below cover the whole of
    // debut..fin and not just the added rows.
    if (!LigneValide(debut) || debut >= plage.debut) return false;
    const int32_t fin = plage.fin;
    // Its own rows read in one direction only, none of the rows it would hold at a fixed row.
    bool monte = false, descend = false;
    for (const TLien& l : *plage.liens) {
        if (l.colonne != &colonne) continue;
        if (l.absolue) {
            if (l.nombre >= debut && l.nombre <= fin) return false;
        } else if (l.nombre == 0) {
            return false;
        } else {
            (l.nombre < 0 ? monte : descend) = true;
        }
    }
    if (monte && descend) return false;
    // A way back into the rows needs another cell reading one of them.
    for (const TPlageFormule* p : colonne.fLecteurs) {
        // The range's own readings are left out here because the loop above has already required
        // them to go one way.
        if (p == &plage) continue;
        for (const TLien& l : *p->liens) {
            if (l.colonne != &colonne) continue;
            const int64_t bas = l.absolue ? l.nombre : int64_t{p->debut} + l.nombre;
            const int64_t haut = l.absolue ? l.nombre : int64_t{p->fin} + l.nombre;
            if (haut >= debut && bas <= fin) return false;
        }
    }
    return true;
}

void TManagerOrdreCalcul::Abaisse(TPlageFormule& plage, int32_t debut) {
    if (debut >= plage.debut) return;
    TCourbeOrdreCalcul& colonne = *plage.colonne;
    // The range keeps its address when its key changes, so plage can still be used on the next
    // line. The rows being taken over must hold no other range.
    Redebute(colonne, colonne.fPlages.find(plage.debut), debut);
    NoteLignes(plage);
}

TPlageFormule* TManagerOrdreCalcul::PlageCommencant(const std::string& aCourbe, int32_t ligne) const {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col) return nullptr;
    // Only a range starting exactly at the row matches; a row in the middle of a range gives null.
    auto it = col->fPlages.find(ligne);
    return it == col->fPlages.end() ? nullptr : &it->second;
}

const TPlageFormule* TManagerOrdreCalcul::PlagePrecedente(const TPlageFormule& plage) const {
    const auto& plages = plage.colonne->fPlages;
    auto it = plages.find(plage.debut);
    // The previous range need not touch this one: rows without a formula may lie between them.
    return it == plages.begin() ? nullptr : &std::prev(it)->second;
}

bool TManagerOrdreCalcul::PlageSure(const std::string& aCourbe, int32_t debut, int32_t fin,
                                    const std::string& aListeliason) {
    if (fin < debut || !LigneValide(debut) || !LigneValide(fin)) return false;
    try {
        // Asking the question places nothing, though reading the list or naming the column can add
        // columns to the order.
        const TLiens& liens = LiensLus(aListeliason);
        return PlageSure(Courbe(aCourbe), debut, fin, liens);
    } catch (const std::exception&) {
        return false;
    }
}

void TManagerOrdreCalcul::EffacePlage(const std::string& aCourbe, int32_t debut, int32_t fin) {
    // The lookup does not create the column, so erasing in an unknown one does nothing.
    if (TCourbeOrdreCalcul* col = CourbeExistante(aCourbe)) Retire(*col, debut, fin);
}

void TManagerOrdreCalcul::EffaceCellule(const std::string& aCourbe, int32_t aindex) {
    if (TCourbeOrdreCalcul* col = CourbeExistante(aCourbe)) Retire(*col, aindex, aindex);
}

// Relative references follow the move and absolute ones stay; cells read keep being read by row.
void TManagerOrdreCalcul::Insere(const std::string& aCourbe, int32_t aindex, int32_t ATaille) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col || ATaille <= 0 || aindex < 0) return;
    auto& plages = col->fPlages;
    if (plages.empty() || plages.rbegin()->second.fin < aindex) return;
    // The last row after the move is checked before the first change, so an insertion that would
    // leave the sheet raises with the ranges intact.
    VerifieLigne(int64_t{plages.rbegin()->second.fin} + ATaille);
    // A range across the row is cut there.
    if (TPlageFormule* p = col->PlageModifiable(aindex); p && p->debut < aindex) {
        // Inserting 2 rows at 5 in a range 0..9 first cuts it into 0..4 and 5..9, then moves the
        // second part to 7..11, leaving rows 5 and 6 without a formula.
        const int32_t fin = p->fin;
        p->fin = aindex - 1;
        NouvellePlage(*col, aindex, fin, p->formule, p->liens);
    }
    Decale(*col, aindex, ATaille);
}

void TManagerOrdreCalcul::Supprime(const std::string& aCourbe, int32_t aindex, int32_t ATaille) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col || aindex < 0 || ATaille <= 0 || aindex > col->MaxCellule()) return;
    // The count is limited to the rows the column has, in 64 bits. With a last row of 9, deleting
    // 5 rows from row 7 takes min(5, 9 - 7 + 1) = 3.
    const int32_t nombre = static_cast<int32_t>(std::min<int64_t>(ATaille, int64_t{col->MaxCellule()} - aindex + 1));
    // This also cuts a range crossing the end of the deleted rows, so that what follows starts at
    // aindex + nombre and Decale can move it.
    Retire(*col, aindex, aindex + nombre - 1);
    Decale(*col, aindex + nombre, -nombre);
    // The ranges on either side of the deleted rows join when alike.
    auto& plages = col->fPlages;
    auto droite = plages.find(aindex);
    if (droite == plages.end() || droite == plages.begin()) return;
    TPlageFormule& g = std::prev(droite)->second;
    if (int64_t{g.fin} + 1 == aindex && g.formule == droite->second.formule && g.liens == droite->second.liens) {
        // The left range takes over the end before the right one is destroyed.
        g.fin = droite->second.fin;
        OtePlage(droite);
    }
}

void TManagerOrdreCalcul::ChangementFormule(const std::string& aOldFormule, const std::string& aNewFormule) {
    auto it = FFormules.find(aOldFormule);
    if (it == FFormules.end() || aOldFormule == aNewFormule) return;
    // The address of the text is kept and not the iterator, since Interne inserts into the same
    // container.
    const std::string* ancien = &*it;
    // Just the text of the ranges changes here: their links stay the same objects until the
    // references are read again. An empty new text gives null, that is, a range without a formula
    // text.
    const std::string* nouveau = Interne(aNewFormule);
    for (const auto& col : FCourbes)
        for (auto& [debut, p] : col->fPlages)
            if (p.formule == ancien) p.formule = nouveau;
}

// ---- the graph cell by cell

std::vector<TPosition> TManagerOrdreCalcul::Causes(TCourbeOrdreCalcul& colonne, int32_t ligne) const {
    // Lists the distinct cells a cell reads. References that fall outside the sheet are left out,
    // and a row without a range reads nothing.
    std::vector<TPosition> r;
    const TPlageFormule* p = colonne.PlageDe(ligne);
    if (!p) return r;
    for (const TLien& l : *p->liens) {
        const int64_t lue = LigneLue(l, ligne);
        if (!LigneValide(lue)) continue;
        const TPosition c{l.colonne, static_cast<int32_t>(lue)};
        if (std::none_of(r.begin(), r.end(),
                         [&](const TPosition& x) { return x.colonne == c.colonne && x.ligne == c.ligne; }))
            r.push_back(c);
    }
    return r;
}

std::vector<TPosition> TManagerOrdreCalcul::Consequences(TCourbeOrdreCalcul& colonne, int32_t ligne) const {
    // The reverse of Causes, found through the ranges that read the column and not by scanning the
    // sheet. A fixed reference to the row makes the whole reading range depend on it.
    std::vector<TPosition> r;
    for (const TPlageFormule* p : colonne.fLecteurs) {
        const size_t avant = r.size();
        for (const TLien& l : *p->liens) {
            if (l.colonne != &colonne) continue;
            if (l.absolue) {
                if (l.nombre == ligne)
                    for (int32_t k = p->debut; k <= p->fin; ++k)
                        r.push_back({p->colonne, k});
            } else {
                // The reading row k satisfies k + offset = ligne. For offset -1 and row 4 this
                // gives row 5, kept only if the range holds it.
                const int64_t k = int64_t{ligne} - l.nombre;
                if (k >= p->debut && k <= p->fin) r.push_back({p->colonne, static_cast<int32_t>(k)});
            }
        }
        // A cell reading the same cell twice is one consequence.
        if (r.size() - avant > 1) {
            // Duplicates can arise only within one range, because ranges are disjoint and each is
            // registered once, so only the positions added by this range are compared.
            std::vector<TPosition> uniques(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(avant));
            for (size_t i = avant; i < r.size(); ++i)
                if (std::none_of(uniques.begin() + static_cast<std::ptrdiff_t>(avant), uniques.end(),
                                 [&](const TPosition& x) { return x.ligne == r[i].ligne; }))
                    uniques.push_back(r[i]);
            r = std::move(uniques);
        }
    }
    return r;
}

// ---- out of date

void TManagerOrdreCalcul::Marque(TCourbeOrdreCalcul& colonne, int32_t a, int32_t b, TPortee* portee) {
    // Marks rows out of date together with what depends on them, working on row intervals and with
    // a stack of its own instead of recursion.
    struct TTache {
        TCourbeOrdreCalcul* c;
        int64_t a, b;
    };
    std::vector<TTache> pile{{&colonne, a, b}};
    std::vector<TIntervalles::TPaire> nouvelles;
    while (!pile.empty()) {
        const TTache t = pile.back();
        pile.pop_back();
        const int64_t ta = std::max<int64_t>(t.a, 0), tb = std::min<int64_t>(t.b, kLigneMax);
        if (ta > tb) continue;
        nouvelles.clear();
        // Only rows that were not yet out of date are followed further, which ends the marking
        // even on a circular graph. It relies on the readers of an out-of-date row having been
        // marked along with it.
        t.c->fPerimees.Ajoute(static_cast<int32_t>(ta), static_cast<int32_t>(tb), &nouvelles);
        // The reach records the whole interval, including rows that were already out of date, so
        // that they are attempted again.
        if (portee) (*portee)[t.c].Ajoute(static_cast<int32_t>(ta), static_cast<int32_t>(tb));
        for (auto [x, y] : nouvelles)
            for (const TPlageFormule* p : t.c->fLecteurs)
                for (const TLien& l : *p->liens) {
                    if (l.colonne != t.c) continue;
                    if (l.absolue) {
                        if (l.nombre >= x && l.nombre <= y) pile.push_back({p->colonne, p->debut, p->fin});
                        continue;
                    }
                    // The readers of x..y through offset n are the rows x - n..y - n that the
                    // range holds. For a range 0..99 reading the row above in its own column, a
                    // change in row 5 gives row 6, and the widening below extends it to 6..99 in
                    // one step.
                    int64_t bas = std::max<int64_t>(int64_t{x} - l.nombre, p->debut);
                    int64_t haut = std::min<int64_t>(int64_t{y} - l.nombre, p->fin);
                    if (bas > haut) continue;
                    // Reading its own column, rows wide enough reach every row to the range's far end.
                    if (p->colonne == t.c && y - x + 1 >= std::abs(int64_t{l.nombre})) {
                        if (l.nombre < 0)
                            haut = p->fin;
                        else
                            bas = p->debut;
                    }
                    pile.push_back({p->colonne, bas, haut});
                }
    }
}

// ---- computing

int32_t TManagerOrdreCalcul::FinPrete(const TCourbeOrdreCalcul& colonne, const TPlageFormule& plage, int32_t p,
                                      int32_t q) const {
    // Returns the last row e for which p..e can be computed in one run, or p - 1 when even p must
    // wait. Each reference can only lower e.
    int64_t e = q;
    for (const TLien& l : *plage.liens) {
        if (e < p) break;
        const TIntervalles& perimees = l.colonne->fPerimees;
        if (perimees.Vide()) continue;
        if (l.absolue) {
            // All rows of the run read this same cell, so if it is out of date none of them can
            // start.
            if (LigneValide(l.nombre) && perimees.Contient(l.nombre)) e = int64_t{p} - 1;
            continue;
        }
        int64_t bas = int64_t{p} + l.nombre, haut = e + l.nombre;
        // Rows of the run itself above a cell are computed before it.
        if (l.colonne == &colonne && l.nombre < 0) haut = std::min<int64_t>(haut, int64_t{p} - 1);
        bas = std::max<int64_t>(bas, 0);
        haut = std::min<int64_t>(haut, kLigneMax);
        if (bas > haut) continue;
        const int32_t f = perimees.Premier(static_cast<int32_t>(bas), static_cast<int32_t>(haut));
        // f is the first row read that is not ready, and the cell reading it is f - offset. With
        // offset 0 and row 40 out of date, a run from 0 stops at 39.
        if (f >= 0) e = std::min<int64_t>(e, int64_t{f} - l.nombre - 1);
    }
    return static_cast<int32_t>(std::max<int64_t>(e, int64_t{p} - 1));
}

void TManagerOrdreCalcul::CalculeSuite(const TPlageFormule& plage, int32_t debut, int32_t fin,
                                       const TContexteCalcul::TDestinations& d, TContexteCalcul& contexte) {
    IMoteurCalcul* moteur = contexte.Moteur(plage.formule);
    // Without an engine the destinations are left untouched.
    if (!moteur) return;
    for (ICourbe1D* dest : {d.Destination.Get(), d.DestinationX.Get()}) {
        if (!dest) continue;
        int32_t nb = 0;
        OleCheck(dest->Get_NbData(&nb));
        // Destinations are only enlarged, up to row fin, so that data beyond the run is kept.
        if (nb < fin + 1) OleCheck(dest->Set_NbData(fin + 1));
    }
    if (contexte.EnErreur(plage.formule)) {
        // A formula that no longer compiles (a name it read was deleted) gives no stale values.
        PSafeArray a = nullptr;
        OleCheck(d.Destination->Get_Data(&a));
        if (a)
            for (int32_t i = debut; i <= fin && i < a->Length(); ++i) (*a)[static_cast<size_t>(i)] = NaNPirox;
        return;
    }
    // The first row is computed alone because this call takes both destinations; the remaining
    // rows then go through one ranged call. For rows 3..9, that is row 3 followed by 4..9.
    OleCheck(moteur->CalculerUnPointXY(debut, d.Destination.Get(), d.DestinationX.Get()));
    if (fin > debut) {
        // The abscissa destination stays the one of the single point above.
        OleCheck(moteur->Set_IndexDebut(debut + 1));
        OleCheck(moteur->Set_IndexFin(fin));
        OleCheck(moteur->Calculer(d.Destination.Get()));
    }
}

size_t TManagerOrdreCalcul::Balaye(TCourbeOrdreCalcul& colonne, TContexteCalcul& contexte,
                                   const TIntervalles* portee) {
    const TContexteCalcul::TDestinations& d = contexte.Destinations(&colonne);
    // Rows of a column without a curve stay out of date, and so keep back the cells that read
    // them.
    if (!d.Trouvee) return 0;
    if (!portee) return BalayeEntre(colonne, d, contexte, 0, kLigneMax);
    size_t faits = 0;
    for (auto [x, y] : portee->Intervalles())
        faits += BalayeEntre(colonne, d, contexte, x, y);
    return faits;
}

size_t TManagerOrdreCalcul::BalayeEntre(TCourbeOrdreCalcul& colonne, const TContexteCalcul::TDestinations& d,
                                        TContexteCalcul& contexte, int32_t x, int32_t y) {
    size_t faits = 0;
    // This is a live view of the intervals, which Retire changes inside the loop. The iterator is
    // therefore searched again from p at each turn and not carried over.
    const auto& intervalles = colonne.fPerimees.Intervalles();
    int64_t p = x;
    while (p <= y) {
        auto it = intervalles.upper_bound(static_cast<int32_t>(p));
        if (it != intervalles.begin() && std::prev(it)->second >= p) --it;
        if (it == intervalles.end() || it->first > y) break;
        const int32_t debut = static_cast<int32_t>(std::max<int64_t>(p, it->first));
        const int32_t finIntervalle = std::min(it->second, y);
        const TPlageFormule* plage = colonne.PlageDe(debut);
        if (!plage) {
            // Plain values up to the next range: nothing to compute.
            auto suivante = colonne.fPlages.upper_bound(debut);
            const int32_t q = suivante == colonne.fPlages.end() ? finIntervalle
                                                                 : std::min(finIntervalle, suivante->first - 1);
            // Marking plain values as up to date is what lets the formulas reading them start.
            colonne.fPerimees.Retire(debut, q);
            faits += static_cast<size_t>(q - debut) + 1;
            p = int64_t{q} + 1;
            continue;
        }
        const int32_t q = std::min(finIntervalle, plage->fin);
        // A formula that no longer compiles waits for nothing: its cells are NaN.
        const int32_t e = contexte.EnErreur(plage->formule) ? q : FinPrete(colonne, *plage, debut, q);
        // If row 40 blocks a run 0..99, rows 0..39 are computed first. The next turn starts at 40,
        // finds nothing ready and jumps to 100, leaving the rest to a later pass or to the
        // cell-by-cell order.
        if (e >= debut) {
            CalculeSuite(*plage, debut, e, d, contexte);
            colonne.fPerimees.Retire(debut, e);
            faits += static_cast<size_t>(e - debut) + 1;
            p = int64_t{e} + 1;
        } else {
            p = int64_t{q} + 1;
        }
    }
    return faits;
}

void TManagerOrdreCalcul::CalculCellule(TCourbeOrdreCalcul& colonne, int32_t ligne, TContexteCalcul& contexte) {
    std::vector<TPosition>& pile = contexte.Pile();
    // The stack belongs to the context and may already hold entries, so only what lies above base
    // is consumed here.
    const size_t base = pile.size();
    pile.push_back({&colonne, ligne});
    try {
        while (pile.size() > base) {
            const TPosition c = pile.back();
            pile.pop_back();
            // A cell can be stacked by several of its causes; once computed it is no longer out of
            // date, and the remaining copies are dropped.
            if (!c.colonne->fPerimees.Contient(c.ligne)) continue;
            const TPlageFormule* p = c.colonne->PlageDe(c.ligne);
            bool pret = true;
            if (p && !contexte.EnErreur(p->formule))
                for (const TLien& l : *p->liens) {
                    const int64_t lue = LigneLue(l, c.ligne);
                    if (LigneValide(lue) && l.colonne->fPerimees.Contient(static_cast<int32_t>(lue))) {
                        pret = false;
                        break;
                    }
                }
            // A cell that must wait is simply dropped: when one of the cells it reads is computed,
            // it is stacked again as a consequence, so the last of them finds it ready.
            if (!pret) continue;
            const TContexteCalcul::TDestinations& d = contexte.Destinations(c.colonne);
            if (!d.Trouvee) continue;
            if (p) CalculeSuite(*p, c.ligne, c.ligne, d, contexte);
            c.colonne->fPerimees.Retire(c.ligne, c.ligne);
            const std::vector<TPosition> suites = Consequences(*c.colonne, c.ligne);
            // Stacking in reverse order makes the first consequence the first to be taken.
            for (auto s = suites.rbegin(); s != suites.rend(); ++s)
                if (s->colonne->fPerimees.Contient(s->ligne)) pile.push_back(*s);
        }
    } catch (...) {
        // The stack returns to its height on entry, so that the context can still be used after an
        // error.
        pile.resize(base);
        throw;
    }
}

// Runs of one formula down a column are computed by ranged evaluations while everything they read is
// up to date; the cell-by-cell order finishes what they could not reach. Each cell is computed once,
// after every cell it reads.
void TManagerOrdreCalcul::Calculer(TContexteCalcul& contexte, const TPortee* portee) {
    auto porteeDe = [&](const TCourbeOrdreCalcul* col) -> const TIntervalles* {
        // Null means no limit on the rows, while a column absent from the reach gets an empty set
        // of intervals and is not swept.
        if (!portee) return nullptr;
        auto it = portee->find(col);
        return it == portee->end() ? &kHorsPortee : &it->second;
    };
    // Columns are swept in the order they were created, so one that reads a later column has to
    // wait for the next pass. The loop ends when nothing is out of date, when a pass makes no
    // progress, or at the limit on passes.
    for (int passe = 0; passe < kPassesParSuites; ++passe) {
        size_t faits = 0;
        bool reste = false;
        for (const auto& col : FCourbes) {
            if (col->fPerimees.Vide()) continue;
            faits += Balaye(*col, contexte, porteeDe(col.get()));
            reste = reste || !col->fPerimees.Vide();
        }
        if (!reste || faits == 0) break;
    }
    for (const auto& col : FCourbes) {
        if (col->fPerimees.Vide() || !contexte.Destinations(col.get()).Trouvee) continue;
        const TIntervalles* p = porteeDe(col.get());
        // The intervals are copied because CalculCellule removes rows from fPerimees during the
        // walk.
        const std::map<int32_t, int32_t> restantes = (p ? *p : col->fPerimees).Intervalles();
        for (auto [a, b] : restantes)
            for (int64_t r = a; r <= b;) {
                // The next row is searched afresh, since the call before may have computed further
                // rows through its consequences. A row that is still not ready is passed over here
                // and is stacked again by what it waits for.
                const int32_t f = col->fPerimees.Premier(static_cast<int32_t>(r), b);
                if (f < 0) break;
                CalculCellule(*col, f, contexte);
                r = int64_t{f} + 1;
            }
    }
}

std::vector<std::string> TManagerOrdreCalcul::ColonnesLectrices(const std::vector<std::string>& idfs) const {
    std::vector<const TCourbeOrdreCalcul*> file;
    std::unordered_set<const TCourbeOrdreCalcul*> vues;
    for (const std::string& idf : idfs)
        if (const TCourbeOrdreCalcul* c = CourbeExistante(idf); c && vues.insert(c).second) file.push_back(c);
    // The first entries are the columns given by the caller. They are not returned, even when they
    // read one another; the columns found after them are, in order of discovery.
    const size_t donnees = file.size();
    // The vector is both queue and result and grows during the walk, hence the index and the size
    // read again at each turn.
    for (size_t i = 0; i < file.size(); ++i)
        for (const TPlageFormule* p : file[i]->fLecteurs)
            if (p->formule && vues.insert(p->colonne).second) file.push_back(p->colonne);
    std::vector<std::string> r;
    for (size_t i = donnees; i < file.size(); ++i) r.push_back(file[i]->idf);
    return r;
}

void TManagerOrdreCalcul::CalculTout(ICourbes2D* courbes) {
    // The rows up to the last one of each column are marked directly, so there is no need to
    // follow readers.
    for (const auto& col : FCourbes)
        if (col->MaxCellule() >= 0) col->fPerimees.Ajoute(0, col->MaxCellule());
    TContexteCalcul contexte(FManagerDesMoteurDeCalCul, courbes);
    Calculer(contexte);
}

void TManagerOrdreCalcul::CalculPlage(const std::string& aCourbe, int32_t debut, int32_t fin,
                                      ICourbes2D* courbes) {
    TCourbeOrdreCalcul* col = CourbeExistante(aCourbe);
    if (!col) return;
    debut = std::max(debut, 0);
    // A column without rows has a negative last row, which makes the interval empty and ends the
    // call on the next line.
    fin = std::min(fin, col->MaxCellule());
    if (fin < debut) return;
    // Only what this marking reached: rows left out of date before (a vanished curve) are not walked
    // again at every edit.
    TPortee portee;
    Marque(*col, debut, fin, &portee);
    TContexteCalcul contexte(FManagerDesMoteurDeCalCul, courbes);
    Calculer(contexte, &portee);
}
